/*
 * Builds tables of cells from a year report, and trends and short strings from year lines, leaving
 * widths, colours and markup to the callers. comparisonTables and targetTables take the income
 * ledger and then the expense ledger, pair category names with figures by position, and return
 * nothing when the report lacks their section. Cells keep the figure itself until text() formats
 * it. trendsOf collects the totals that sparkline can then draw, each list to its own scale.
 */
#include "commands/report_sections.h"

#include <algorithm>
#include <cstdio>

#include "commands/wording.h"

namespace hb {
namespace {

SectionCell money(Cents c) { return {c, std::nullopt, false, ""}; }
SectionCell percent(std::optional<double> p, bool sign) { return {std::nullopt, p, sign, ""}; }
SectionCell word(std::string w) { return {std::nullopt, std::nullopt, false, std::move(w)}; }

// The order has to match the columns comparisonTables names: this year, the other, DIFFERENCE,
// CHANGE.
std::vector<SectionCell> comparedCells(const ComparedSums& s) {
  return {money(s.sum), money(s.other), money(s.difference()), percent(s.change(), true)};
}

// Dereferences the target, so it is for categories that have one; targetTables writes the rows of
// the others itself.
std::vector<SectionCell> targetCells(const CategoryTarget& t) {
  return {money(*t.target), money(t.actual), percent(t.percent(), false), word(t.over() ? "OVER" : "")};
}

struct LedgerOf {
  const char* title;
  const LedgerYear& year;
};

}  // namespace

std::string SectionCell::text() const {
  // Presence decides, not value: a money of 0 is shown as a figure, and only a cell with neither
  // figure falls through to its word.
  if (money) return moneyText(*money, true);
  if (percent) {
    char out[32];
    std::snprintf(out, sizeof out, sign ? "%+.1f%%" : "%.1f%%", *percent);
    return out;
  }
  return word;
}

std::vector<Trend> trendsOf(const std::vector<YearLine>& lines) {
  std::vector<Trend> trends;
  // Pointers to members let one loop serve both ledgers, income first. Each line's vector must
  // hold a total for every category of its kind, in the same order.
  const std::pair<const LedgerKind*, std::vector<Cents> YearLine::*> ledgers[] = {
      {&kIncomeLedger, &YearLine::incomeByCategory}, {&kExpenseLedger, &YearLine::expensesByCategory}};
  for (const auto& [kind, byCategory] : ledgers)
    for (std::size_t k = 0; k < kind->categories.size(); ++k) {
      Trend t{std::string(kind->name), std::string(kind->categories[k]), {}};
      for (const YearLine& l : lines) t.totals.push_back((l.*byCategory)[k]);
      trends.push_back(std::move(t));
    }
  return trends;
}

std::string sparkline(const std::vector<Cents>& totals, bool unicode) {
  static constexpr const char* kBlocks[] = {"\u2581", "\u2582", "\u2583", "\u2584", "\u2585", "\u2586", "\u2587", "\u2588"};
  static constexpr char kAscii[] = "_.-~=+*#";
  if (totals.empty()) return "";
  const auto [low, high] = std::minmax_element(totals.begin(), totals.end());
  std::string out;
  for (Cents total : totals) {
    // The least total maps to step 0 and the most to 7, and the added 0.5 rounds to the nearest,
    // since the cast cuts off. Totals 100, 150 and 200 give 0, 3.5 + 0.5 = 4 and 7: "_=#" in
    // ASCII. Equal totals would divide by 0, so they take step 3.
    const std::size_t step =
        *high == *low ? 3
                      : static_cast<std::size_t>(static_cast<double>(total - *low) * 7.0 / static_cast<double>(*high - *low) + 0.5);
    if (unicode) out += kBlocks[step];
    else out += kAscii[step];
  }
  return out;
}

std::string monthsText(const std::vector<int>& months) {
  if (months.empty()) return "no month";
  std::string out;
  // Each pass takes one run of consecutive months, from i to j, then jumps past it. Months 0, 1,
  // 2, 4, 5, 7 give "JAN to MAR, MAY, JUN, AUG": a run of two is listed, not joined by "to". Runs
  // are found only where the months ascend.
  for (std::size_t i = 0; i < months.size();) {
    std::size_t j = i;
    while (j + 1 < months.size() && months[j + 1] == months[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += monthAbbreviation(months[i]);
    if (j > i) out += (j == i + 1 ? ", " : " to ") + std::string(monthAbbreviation(months[j]));
    i = j + 1;
  }
  return out;
}

std::vector<SectionTable> comparisonTables(const YearReport& report) {
  if (!report.comparison) return {};
  const Comparison& c = *report.comparison;
  const std::string years = yearText(report.year) + " AGAINST " + yearText(c.other);
  const std::vector<std::string> columns = {yearText(report.year), yearText(c.other), "DIFFERENCE", "CHANGE"};
  std::vector<SectionTable> tables;
  const std::pair<LedgerOf, const LedgerComparison*> ledgers[] = {{{"INCOME ", report.income}, &c.income},
                                                                   {{"EXPENSES ", report.expense}, &c.expense}};
  for (const auto& [of, compared] : ledgers) {
    const std::string note = compared->months.empty()
                                 ? "no month is recorded in both years: nothing is compared"
                                 : "compared over " + monthsText(compared->months) + ", the months both years have recorded";
    SectionTable byCategory{of.title + years, columns, {}, {note}};
    for (std::size_t k = 0; k < compared->categories.size(); ++k)
      byCategory.rows.push_back({std::string(of.year.kind.categories[k]), comparedCells(compared->categories[k])});
    byCategory.rows.push_back({"Total", comparedCells(compared->total), true});
    tables.push_back(std::move(byCategory));
    // With no month in common the category table stays, since it carries the note that says so,
    // but a table by month would hold nothing but a total.
    if (compared->months.empty()) continue;
    SectionTable byMonth{of.title + years + " BY MONTH", columns, {}, {}};
    for (std::size_t i = 0; i < compared->months.size(); ++i)
      byMonth.rows.push_back({std::string(monthAbbreviation(compared->months[i])), comparedCells(compared->byMonth[i])});
    byMonth.rows.push_back({"Total", comparedCells(compared->total), true});
    tables.push_back(std::move(byMonth));
  }
  return tables;
}

std::vector<SectionTable> targetTables(const YearReport& report) {
  if (!report.targets) return {};
  std::vector<SectionTable> tables;
  const std::pair<LedgerOf, const LedgerTargets*> ledgers[] = {{{"INCOME", report.income}, &report.targets->income},
                                                                {{"EXPENSES", report.expense}, &report.targets->expense}};
  for (const auto& [of, targets] : ledgers) {
    const std::string title = std::string(of.title) + " AGAINST TARGETS " + yearText(report.year);
    const CategoryTarget all = targets->withTarget();
    // The summed target is empty when no category of the ledger has one. The ledger then becomes a
    // title and a note without columns or rows, which a layout has to allow for.
    if (!all.target) {
      tables.push_back({title, {}, {}, {"no " + std::string(of.year.kind.name) + " category has a target"}});
      continue;
    }
    SectionTable table{title, {"TARGET", "ACTUAL", "OF TARGET", ""}, {}, {}};
    table.notes.push_back("targets over " + counted(static_cast<std::uint64_t>(targets->months), "month") +
                          " with a record; OVER: more than the target");
    for (std::size_t k = 0; k < targets->categories.size(); ++k) {
      const CategoryTarget& t = targets->categories[k];
      const std::string name(of.year.kind.categories[k]);
      if (!t.target)
        table.rows.push_back({name, {word(""), money(t.actual), word(""), word("no target")}});
      else
        table.rows.push_back({name, targetCells(t), false, t.over()});
    }
    table.rows.push_back({"With a target", targetCells(all), true, all.over()});
    table.rows.push_back({"Without a target", {word(""), money(targets->withoutTarget()), word(""), word("")}, true});
    table.rows.push_back({"Total", {word(""), money(all.actual + targets->withoutTarget()), word(""), word("")}, true});
    tables.push_back(std::move(table));
  }
  return tables;
}

}  // namespace hb
