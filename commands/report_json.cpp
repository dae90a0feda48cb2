// The report as JSON: every figure the text shows, money as numbers with
// two decimals, a month with no record and a change from 0 as null.
#include <cstdio>

#include "commands/escape.h"
#include "commands/report_formats.h"
#include "commands/report_sections.h"
#include "commands/report_tables.h"
#include "commands/wording.h"

namespace hb {
namespace {

std::string money(Cents c) { return moneyText(c, false); }
std::string money(const std::optional<Cents>& c) { return c ? money(*c) : "null"; }

// Rounds to one decimal, so 6.64 is written 6.6. No plus sign goes before a rise, as JSON does not
// allow one before a number.
std::string percent(const std::optional<double>& p) {
  if (!p) return "null";
  char out[32];
  std::snprintf(out, sizeof out, "%.1f", *p);
  return out;
}

// "[a, b]" of the texts each makes.
template <class Items, class Each>
std::string list(const Items& items, Each&& each) {
  // Anything longer than the lone bracket means an item is already written, so the comma goes
  // before every item but the first. This holds as long as each returns non-empty text. No items
  // give "[]".
  std::string out = "[";
  for (const auto& item : items) out += (out.size() > 1 ? ", " : "") + each(item);
  return out + "]";
}

std::string tableJson(const ReportTable& t) {
  std::string out = "{\"table\": " + jsonString(t.name) + ", \"title\": " + jsonString(t.title) +
                    ", \"columns\": " + list(t.columns, jsonString);
  // A ledger's table carries 14 record counts: 12 months, the year, and a 0 that only keeps the
  // average column in step. Taking kYearColumn + 1 = 13 of them leaves that 0 out. The year's
  // table has no counts, so there the key is absent.
  if (!t.records.empty())
    out += ", \"records\": " + list(std::vector<int>(t.records.begin(), t.records.begin() + kYearColumn + 1),
                                    [](int n) { return std::to_string(n); });
  if (t.averagedOver) out += ", \"averaged_over_months\": " + std::to_string(*t.averagedOver);
  out += ", \"rows\": " + list(t.rows, [](const ReportTable::Row& r) {
           return "{\"row\": " + jsonString(r.label) + ", \"cells\": " +
                  list(r.cells, [](const std::optional<Cents>& c) { return money(c); }) + "}";
         });
  return out + "}";
}

// Gives members without the enclosing braces, so a caller can put a category or a month in front
// of them, or wrap them alone as the total.
std::string comparedJson(const ComparedSums& s) {
  return "\"sum\": " + money(s.sum) + ", \"other\": " + money(s.other) + ", \"difference\": " + money(s.difference()) +
         ", \"change_percent\": " + percent(s.change());
}

std::string comparisonJson(const YearReport& r) {
  const Comparison& c = *r.comparison;
  auto ledger = [&](const LedgerYear& year, const LedgerComparison& l) {
    std::string out = "{\"months\": " + list(l.months, [](int m) { return jsonString(monthAbbreviation(m)); });
    // list hands its callback an item and no position, so it is given the positions themselves: k
    // then reaches both the category's name and its sums, which stand in separate vectors in the
    // same order.
    std::vector<std::size_t> ks(l.categories.size());
    for (std::size_t k = 0; k < ks.size(); ++k) ks[k] = k;
    out += ", \"categories\": " + list(ks, [&](std::size_t k) {
             return "{\"category\": " + jsonString(year.kind.categories[k]) + ", " + comparedJson(l.categories[k]) + "}";
           });
    // Here i is a place in l.months, not a month number. With months 0 and 2 compared, i = 1 gives
    // month 2, MAR, and its sums in byMonth[1].
    std::vector<std::size_t> is(l.months.size());
    for (std::size_t i = 0; i < is.size(); ++i) is[i] = i;
    out += ", \"by_month\": " + list(is, [&](std::size_t i) {
             return "{\"month\": " + jsonString(monthAbbreviation(l.months[i])) + ", " + comparedJson(l.byMonth[i]) + "}";
           });
    return out + ", \"total\": {" + comparedJson(l.total) + "}}";
  };
  return "{\"year\": " + yearText(r.year) + ", \"other\": " + yearText(c.other) +
         ", \"income\": " + ledger(r.income, c.income) + ", \"expense\": " + ledger(r.expense, c.expense) + "}";
}

std::string targetJson(const CategoryTarget& t) {
  return "\"target\": " + money(t.target) + ", \"actual\": " + money(t.actual) + ", \"percent\": " + percent(t.percent()) +
         ", \"over\": " + (t.over() ? "true" : "false");
}

// Each category against its target, then the sums the text shows under them:
// of those with a target, of those without, and of all.
std::string targetsJson(const YearReport& r) {
  auto ledger = [](const LedgerYear& year, const LedgerTargets& l) {
    std::vector<std::size_t> ks(l.categories.size());
    for (std::size_t k = 0; k < ks.size(); ++k) ks[k] = k;
    // The sum of the targeted categories is itself a CategoryTarget, so it is written with the
    // same members as one category. The total needs both halves: 300.00 under targets and 50.00
    // outside them give 350.00.
    const CategoryTarget targeted = l.withTarget();
    const Cents untargeted = l.withoutTarget();
    return "{\"months\": " + std::to_string(l.months) + ", \"categories\": " + list(ks, [&](std::size_t k) {
             return "{\"category\": " + jsonString(year.kind.categories[k]) + ", " + targetJson(l.categories[k]) + "}";
           }) + ", \"with_a_target\": {" + targetJson(targeted) + "}, \"without_a_target\": " + money(untargeted) +
           ", \"total\": " + money(targeted.actual + untargeted) + "}";
  };
  return "{\"income\": " + ledger(r.income, r.targets->income) + ", \"expense\": " + ledger(r.expense, r.targets->expense) +
         "}";
}

}  // namespace

std::string yearReportJson(const YearReport& report) {
  std::string out = "{\"year\": " + yearText(report.year) + ",\n\"tables\": [\n";
  bool first = true;
  // A year with nothing recorded has no tables, as in every format.
  for (const ReportTable& t : report.recordedAtAll() ? reportTables(report) : std::vector<ReportTable>{}) {
    out += (first ? "" : ",\n") + tableJson(t);
    first = false;
  }
  // targetsJson and comparisonJson dereference their section without a test, so it is tested here.
  // The key stays either way, with null for a section the report lacks.
  out += "],\n\"targets\": " + (report.targets ? targetsJson(report) : "null");
  out += ",\n\"comparison\": " + (report.comparison ? comparisonJson(report) : "null");
  return out + "}\n";
}

std::string yearLinesJson(const std::vector<YearLine>& lines) {
  std::string out = "{\"years\": " + list(lines, [](const YearLine& l) {
                      return "{\"year\": " + yearText(l.year) + ", \"months\": " + std::to_string(l.months) +
                             ", \"income\": " + money(l.income) + ", \"expenses\": " + money(l.expenses) +
                             ", \"income_less_expenses\": " + money(l.income - l.expenses) + "}";
                    });
  // Totals follow the order of lines, so the n-th total belongs to the n-th entry of years. With
  // no lines the categories are still listed, each with an empty list.
  out += ",\n\"trends\": " + list(trendsOf(lines), [&](const Trend& t) {
           return "\n{\"ledger\": " + jsonString(t.ledger) + ", \"category\": " + jsonString(t.category) +
                  ", \"totals\": " + list(t.totals, [](Cents c) { return money(c); }) + "}";
         });
  return out + "}\n";
}

}  // namespace hb
