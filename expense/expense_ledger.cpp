/*
 * Describes the expense ledger's screens as constant data, with no logic of its own. The tables
 * give each category its cells, its rule and its message-line blanks, and are matched by index
 * alone. One screen description ties the cells to the record layout, and the new-entry and lookup
 * forms both refer to it, each adding its own rules, blanks, header and prompts.
 */
#include "expense/expense_ledger.h"

namespace hb {
namespace {

// Sizes all five tables below. A longer list fails to compile, but a shorter one compiles with its
// last entries zeroed, so a category added to kExpenseAmounts needs an entry in each table.
constexpr std::size_t kCategoryCount = std::size(kExpenseAmounts);

// Categories 1-9 in the left column, 10-17 in the right.
constexpr AmountField kFields[kCategoryCount] = {
    {{"1", {9, 8}}, {9, 27}},     {{"2", {10, 8}}, {10, 27}},   {{"3", {11, 8}}, {11, 27}},
    {{"4", {12, 8}}, {12, 27}},   {{"5", {13, 8}}, {13, 27}},   {{"6", {14, 8}}, {14, 27}},
    {{"7", {15, 8}}, {15, 27}},   {{"8", {16, 8}}, {16, 27}},   {{"9", {17, 8}}, {17, 27}},
    {{"10", {9, 40}}, {9, 62}},   {{"11", {10, 40}}, {10, 62}}, {{"12", {11, 40}}, {11, 62}},
    {{"13", {12, 40}}, {12, 62}}, {{"14", {13, 40}}, {13, 62}}, {{"15", {14, 40}}, {14, 62}},
    {{"16", {15, 40}}, {15, 62}}, {{"17", {16, 40}}, {16, 62}},
};

using enum AmountRule;
// Entry k belongs to category k + 1, as in kFields: index 0 is field 1 and index 16 is field 17.
constexpr AmountRule kNewRules[kCategoryCount] = {
    NewExpense, NewExpense, NewExpense, NewExpense, NewExpense, NewExpense, NewExpense, NewExpense, NewExpense,
    NewExpense, NewExpense, NewExpense, NewExpense, NewExpense, NewExpense, NewExpense, NewExpense};
// Fields 1-6 are fixed monthly bills that a correction replaces; 7-17 are
// running costs that a correction adds to.
constexpr AmountRule kCorrectionRules[kCategoryCount] = {
    ExpenseReplace, ExpenseReplace, ExpenseReplace, ExpenseReplace, ExpenseReplace, ExpenseReplace,
    ExpenseAdd,     ExpenseAdd,     ExpenseAdd,     ExpenseAdd,     ExpenseAdd,     ExpenseAdd,
    ExpenseAdd,     ExpenseAdd,     ExpenseAdd,     ExpenseAdd,     ExpenseAdd};

// Blanks on the message line as each field is entered.
constexpr int kNewBlanks[kCategoryCount] = {0, 42, 39, 39, 39, 39, 39, 39, 39, 39, 39, 39, 39, 39, 39, 39, 39};
// Field 1 has its 40 blanks here because the lookup form sets blanksAtStart to 0; the new-entry
// form does the reverse, with 42 at the start and 0 in its table.
constexpr int kCorrectionBlanks[kCategoryCount] = {40, 39, 39, 39, 39, 39, 39, 39, 39,
                                                39, 39, 39, 39, 39, 39, 39, 39};

// Used twice by the new-entry form, as its own header and as that of its amounts, so a change here
// reaches both.
constexpr HeaderLine kNewHeader{"  ", true, "  ", "  "};
constexpr HeaderLine kCorrectionHeader{"", false, "  ", "  "};

}  // namespace

// Category 17's amount is at row 16, column 62, so the total at {17, 62} comes directly beneath
// the right column.
const LedgerScreen kExpenseScreen{
    .layout = kExpenseLayout,
    .amountsImage = "VELMEXP.ENT",
    .instructionImage = "VELMEXPR.ENT",
    .fields = kFields,
    .totalAt = {17, 62},
    .totalColours = colour::kExpenseTotal,
};

// Designated initialisers must keep the order in which the members are declared, here and in the
// nested amounts and decision.
const NewEntryForm kExpenseNewEntry{
    .ledger = kExpenseScreen,
    .headingImage = "VELMEXP.NEW",
    .header = kNewHeader,
    .badMonthBlanks = 10,
    .badMonthReloadsHeading = false,
    .amounts =
        {
            .rules = kNewRules,
            .blanksBeforeField = kNewBlanks,
            .blanksAtStart = 42,
            .headerAtStart = false,
            .headerOnFirstField = true,
            .header = kNewHeader,
            .blankValueFirst = true,
            .blanksAfterLastField = 0,
            .backBlanks = 8,
            .backBlanksOnlyFromSecond = true,
            .backEntersFieldAgain = true,
            .totalCodeRedrawsFirstField = false,
            .totalBlanks = {{17, 52}, 8},
            .decision =
                {
                    .prompt = "  S=Save/continue, E=Save/ Exit, R to Redo",
                    .error = "    You must press S, E or R, try again   ",
                    .redrawnEachPoll = true,
                    .blanksAfterKey = 0,
                    .blanksBeforeError = 0,
                    .blanksAfterError = 42,
                },
        },
};

// Shares kExpenseScreen with the new-entry form, so moving a field there moves it in both. The
// rules differ: kCorrectionRules treats fields 1-6 and 7-17 differently, where kNewRules has one
// rule throughout.
const LookupForm kExpenseLookup{
    .ledger = kExpenseScreen,
    .headingImage = "VELMEXP.RET",
    .lowestBlanks = 38,
    .highestBlanks = 39,
    .wrongPagingKey = " You must press <--,--> or A ",
    .wrongPagingKeyBlanks = 30,
    .headerBeforeMonthPrompt = true,
    .monthPrompt = "Type month, or just ENTER -",
    .amounts =
        {
            .rules = kCorrectionRules,
            .blanksBeforeField = kCorrectionBlanks,
            .blanksAtStart = 0,
            .headerAtStart = false,
            .headerOnFirstField = true,
            .header = kCorrectionHeader,
            .blankValueFirst = false,
            .blanksAfterLastField = 0,
            .backBlanks = 7,
            .backBlanksOnlyFromSecond = false,
            .backEntersFieldAgain = false,
            .totalCodeRedrawsFirstField = false,
            .totalBlanks = {},
            .decision =
                {
                    .prompt = "    S=Save/Continue, E=Save/Exit, R=Redo  ",
                    .error = "   You must press S, E, or R. Try again",
                    .redrawnEachPoll = true,
                    .blanksAfterKey = 43,
                    .blanksBeforeError = 0,
                    .blanksAfterError = 0,
                },
        },
};

}  // namespace hb
