// The two ledgers as their record files lay them out, and the categories of
// their amounts by the names the amounts forms caption them with, for the
// code that reads the books without the forms.
#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <string_view>
#include <utility>

#include "records/ledger_file.h"

namespace hb {

// INCOME.REC, 57 bytes: the year first, then the month name, the three
// amounts and the total, which adds the three in one sum.
inline constexpr Field kIncomeAmounts[] = {{17, 10}, {27, 10}, {37, 10}};
inline constexpr RecordLayout kIncomeLayout{"INCOME.REC", 57, {0, 8}, {8, 9}, kIncomeAmounts, {47, 10}, 3};

// EXPENSE.REC, 197 bytes: the 17 amounts and the total first, then the
// month name, and the year last. The total adds amounts 1 to 8, then 9 to
// 17, and then the two sums.
inline constexpr Field kExpenseAmounts[] = {
    {0, 10},   {10, 10},  {20, 10},  {30, 10},  {40, 10},  {50, 10},  {60, 10},  {70, 10},  {80, 10},
    {90, 10},  {100, 10}, {110, 10}, {120, 10}, {130, 10}, {140, 10}, {150, 10}, {160, 10}};
inline constexpr RecordLayout kExpenseLayout{"EXPENSE.REC", 197, {189, 8}, {180, 9}, kExpenseAmounts, {170, 10}, 8};

// Whether every byte of a record lies in exactly one of its fields, so that
// setMonth writes the whole record and holdsMonth tells it whole.
constexpr bool fieldsTile(const RecordLayout& layout) {
  for (std::size_t at = 0; at < layout.length; ++at) {
    const auto in = [at](Field f) { return at >= f.offset && at < f.offset + f.width ? 1 : 0; };
    int fields = in(layout.year) + in(layout.month) + in(layout.total);
    for (const Field f : layout.amounts) fields += in(f);
    if (fields != 1) return false;
  }
  return true;
}
static_assert(fieldsTile(kIncomeLayout) && fieldsTile(kExpenseLayout));

// Calls visit.template operator()<Layout>() with the ledger's layout as a
// constant known when compiled, for the loops that read every record's
// fields where the layout puts them, with no loop over the layout's fields.
template <class Visit>
decltype(auto) withLayoutKnown(const RecordLayout& layout, Visit&& visit) {
  if (&layout == &kIncomeLayout) return visit.template operator()<kIncomeLayout>();
  return visit.template operator()<kExpenseLayout>();
}

namespace layout_detail {

// The bytes after a number's eight in the field, told apart from blanks:
// 0 where they are all blanks. The fields of an amount hold two.
template <Field F>
std::uint16_t notBlanksAfterNumber(const std::uint8_t* record) {
  static_assert(F.width == 8 || F.width == 10);
  if constexpr (F.width == 8) {
    return 0;
  } else {
    std::uint16_t two = 0;
    std::memcpy(&two, record + F.offset + 8, 2);
    return two ^ 0x2020;
  }
}

}  // namespace layout_detail

// isAsSet of a record of the layout, each field where the layout, known
// when compiled, puts it, told with no branch between them: an import tells
// every record it keeps.
template <const RecordLayout& Layout>
bool isAsSet(const std::uint8_t* record) {
  using layout_detail::notBlanksAfterNumber;
  if constexpr (Layout.month.width != MonthName::kLength) return false;
  const std::uint16_t amounts = [record]<std::size_t... K>(std::index_sequence<K...>) {
    return static_cast<std::uint16_t>((notBlanksAfterNumber<Layout.amounts[K]>(record) | ...));
  }(std::make_index_sequence<Layout.amounts.size()>{});
  return (amounts | notBlanksAfterNumber<Layout.year>(record) | notBlanksAfterNumber<Layout.total>(record)) == 0;
}

// Category k is the amount field with marker text k on the ledger's amounts
// form (VELMINC.ENT, VELMEXP.ENT), named as the form captions it.
inline constexpr std::string_view kIncomeCategories[] = {"Salary/wages", "Other income", "Interest"};
inline constexpr std::string_view kExpenseCategories[] = {
    "Rent/mortgage",  "Electricity",     "Gas/heating",     "Water/sewage", "Phone/internet",  "Insurance",
    "Groceries",      "Household goods", "Car and fuel",    "Bus/train/taxi", "Clothing",      "Health/medical",
    "Children/school", "Leisure/hobbies", "Eating out",     "Gifts/donations", "Other expenses"};
static_assert(std::size(kIncomeCategories) == std::size(kIncomeAmounts));
static_assert(std::size(kExpenseCategories) == std::size(kExpenseAmounts));

// One ledger: its name on the command line, its record file and its
// categories in the order of its amounts.
struct LedgerKind {
  std::string_view name;
  const RecordLayout& layout;
  std::span<const std::string_view> categories;
};

inline constexpr LedgerKind kIncomeLedger{"income", kIncomeLayout, kIncomeCategories};
inline constexpr LedgerKind kExpenseLedger{"expense", kExpenseLayout, kExpenseCategories};

}  // namespace hb
