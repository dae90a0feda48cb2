/*
 * Sets up the income ledger as data for the shared forms: runNewEntry and runLookup take their
 * images, texts, blank counts and switches from these tables. Both forms name the same ledger
 * screen, so they agree on the record layout and the field positions. What differs between
 * entering and correcting lies in the rules, blanks and headers.
 */
#include "income/income_ledger.h"

namespace hb {
namespace {

// The order is that of the layout's amounts: the look-up prints amount k of a record at the value
// position of field k, so a swap here would show amounts on the wrong rows.
constexpr AmountField kFields[] = {
    {{"1", {9, 8}}, {9, 23}},
    {{"2", {11, 8}}, {11, 23}},
    {{"3", {13, 8}}, {13, 23}},
};

constexpr AmountRule kNewRules[] = {AmountRule::NewIncome, AmountRule::NewIncome, AmountRule::NewIncome};
constexpr AmountRule kCorrectionRules[] = {AmountRule::IncomeCorrection, AmountRule::IncomeCorrection,
                                           AmountRule::IncomeCorrection};

// Blanks on the message line as each field is entered.
constexpr int kNewBlanks[] = {0, 40, 39};
// A correction comes to its first field with the 27 cells of the month prompt still on the message
// line, so its first count is 40 where a new entry has 0.
constexpr int kCorrectionBlanks[] = {40, 40, 40};

constexpr HeaderLine kNewHeader{"", false, "", ""};
// The same form as the look-up's paging header, with two spaces between month and year, so the
// line reads alike before and during a correction.
constexpr HeaderLine kCorrectionHeader{"", false, "  ", ""};

}  // namespace

const LedgerScreen kIncomeScreen{
    .layout = kIncomeLayout,
    .amountsImage = "VELMINC.ENT",
    .instructionImage = "VELMINPR.ENT",
    .fields = kFields,
    .totalAt = {23, 9},
    .totalColours = colour::kAmount,
};

// The 9 blanks after a bad month match the 9 characters of BAD ENTRY; the heading is then loaded
// again, and askMonth redraws its marker on the fresh screen.
const NewEntryForm kIncomeNewEntry{
    .ledger = kIncomeScreen,
    .headingImage = "VELMINC.NEW",
    .header = kNewHeader,
    .badMonthBlanks = 9,
    .badMonthReloadsHeading = true,
    .amounts =
        {
            .rules = kNewRules,
            .blanksBeforeField = kNewBlanks,
            .blanksAtStart = 0,
            .headerAtStart = true,
            .headerOnFirstField = false,
            .header = kNewHeader,
            .blankValueFirst = true,
            .blanksAfterLastField = 0,
            .backBlanks = 0,
            .backBlanksOnlyFromSecond = false,
            .backEntersFieldAgain = true,
            .totalCodeRedrawsFirstField = false,
            .totalBlanks = {},
            .decision =
                {
                    .prompt = "  S=Save/Continue,  E=Save/Exit,  R=Redo",
                    .error = "    You must type S, E, or R, try again    ",
                    .redrawnEachPoll = false,
                    .blanksAfterKey = 42,
                    .blanksBeforeError = 40,
                    .blanksAfterError = 39,
                },
        },
};

// The blanks outlast their messages: 40 cover the 37 and 38 characters of the lowest and highest
// record texts, and 39 cover the 29 of the wrong key text.
const LookupForm kIncomeLookup{
    .ledger = kIncomeScreen,
    .headingImage = "VELMINC.RET",
    .lowestBlanks = 40,
    .highestBlanks = 40,
    .wrongPagingKey = " You must type <--, --> or A ",
    .wrongPagingKeyBlanks = 39,
    .headerBeforeMonthPrompt = false,
    .monthPrompt = " Type month, or just ENTER ",
    .amounts =
        {
            .rules = kCorrectionRules,
            .blanksBeforeField = kCorrectionBlanks,
            .blanksAtStart = 0,
            .headerAtStart = false,
            .headerOnFirstField = true,
            .header = kCorrectionHeader,
            .blankValueFirst = true,
            .blanksAfterLastField = 40,
            .backBlanks = 4,
            .backBlanksOnlyFromSecond = false,
            .backEntersFieldAgain = true,
            .totalCodeRedrawsFirstField = true,
            .totalBlanks = {},
            .decision =
                {
                    .prompt = "    S=Save/Continue, E= Save/Exit, R=REDO  ",
                    .error = "   You must type S, E, or R, try again  ",
                    .redrawnEachPoll = false,
                    .blanksAfterKey = 42,
                    .blanksBeforeError = 40,
                    .blanksAfterError = 39,
                },
        },
};

}  // namespace hb
