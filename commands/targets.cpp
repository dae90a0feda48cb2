/*
 * Turns the text of TARGETS.CSV into checked targets, turns targets back into that text, and sums
 * them for a year's report. Parsing finds the columns by the header, then passes each row's names
 * and amount through the same lookups the command line uses; a row that fails is put in bad with
 * its line and the rest are still read. What targetsCsv writes has to be readable by parseTargets,
 * since callers send targets through both. A target points to its ledger, and ledgers are compared
 * by address, so those pointers must lead to the shared ledger objects and not to copies.
 */
#include "commands/targets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "commands/csv_read.h"
#include "commands/csv_write.h"
#include "commands/escape.h"
#include "commands/wording.h"
#include "records/targets_file.h"

namespace hb {
namespace {

bool sameLetters(std::string_view a, std::string_view b) { return upperCase(a) == upperCase(b); }

}  // namespace

// MonthName counts its codes from 1 while the index returned counts from 0, hence m + 1. "jan" and
// "January" both give 0; "Janu" gives none, as only the whole word or the abbreviation matches.
std::optional<int> monthNamed(std::string_view text) {
  for (int m = 0; m < kMonths; ++m) {
    const std::string word = monthText(*MonthName::fromCode(std::to_string(m + 1)));
    if (sameLetters(text, word) || sameLetters(text, monthAbbreviation(m))) return m;
  }
  return std::nullopt;
}

std::optional<Cents> targetAmount(const std::string& text) {
  // strtod would also take signs, leading blanks, exponents, hex, "inf" and "nan"; allowing only
  // digits and dots shuts these out before it is called.
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod stops at the second dot of "1.2.3" and converts nothing of ".", so in both cases end is
  // left on a character and the text is refused. A run of digits too long for a double becomes
  // infinite and is refused as well.
  if (*end != '\0' || !std::isfinite(value) || value < 0) return std::nullopt;
  return centsOf(value);
}

namespace {

// The columns of the file by their names in its header.
struct Columns {
  std::size_t ledger, category, amount;
  std::optional<std::size_t> month;
};

// Columns may stand in any order, unknown ones are passed over, and of a repeated name the last
// counts. The header "amount,ledger,note,category" gives ledger 1, category 3, amount 0 and no
// month.
std::optional<Columns> columnsOf(const std::vector<std::string_view>& header) {
  std::optional<std::size_t> at[4];
  const char* names[] = {"ledger", "category", "amount", "month"};
  for (std::size_t i = 0; i < header.size(); ++i)
    for (std::size_t n = 0; n < 4; ++n)
      if (sameLetters(header[i], names[n])) at[n] = i;
  if (!at[0] || !at[1] || !at[2]) return std::nullopt;
  return Columns{*at[0], *at[1], *at[2], at[3]};
}

// The amount is left out on purpose: two rows that differ only in amount are the same target. No
// month and January (0) differ, so a category's target and its January one can stand together.
bool sameTarget(const Target& a, const Target& b) {
  return a.ledger == b.ledger && a.category == b.category && a.month == b.month;
}

}  // namespace

std::optional<std::size_t> categoryNamed(const LedgerKind& ledger, std::string_view name) {
  for (std::size_t k = 0; k < ledger.categories.size(); ++k)
    if (sameLetters(ledger.categories[k], name)) return k;
  return std::nullopt;
}

Targets parseTargets(std::string_view text) {
  Targets out;
  CsvReader reader(text);
  CsvRow row;
  if (!reader.next(row)) return out;
  const std::optional<Columns> columns = columnsOf(row.fields);
  if (!columns) {
    out.bad.push_back({row.line, "the header is not ledger,category,amount with month as it may be"});
    return out;
  }
  // Kept before the loop because row is filled anew by each next(). Rows of any other width are
  // refused below, which keeps the column indexes within every row that is looked into.
  const std::size_t width = row.fields.size();
  while (reader.next(row)) {
    auto bad = [&](std::string what) { out.bad.push_back({row.line, std::move(what)}); };
    if (row.fields.size() == 1 && row.fields[0].empty()) continue;  // a blank line
    if (!row.fault.empty()) { bad(row.fault); continue; }
    if (row.fields.size() != width) { bad(counted(row.fields.size(), "field") + ", not " + std::to_string(width)); continue; }
    const std::string_view ledgerName = row.fields[columns->ledger];
    const LedgerKind* ledger = sameLetters(ledgerName, "income")    ? &kIncomeLedger
                               : sameLetters(ledgerName, "expense") ? &kExpenseLedger
                                                                    : nullptr;
    if (!ledger) { bad("ledger \"" + printable(ledgerName) + "\" is not income or expense"); continue; }
    const std::optional<std::size_t> category = categoryNamed(*ledger, row.fields[columns->category]);
    if (!category) {
      bad("category \"" + printable(row.fields[columns->category]) + "\" is not one of the " + std::string(ledger->name) +
          " ledger's");
      continue;
    }
    std::optional<int> month;
    // An empty month field means the same as no month column: the target of the category in
    // general.
    if (columns->month && !row.fields[*columns->month].empty()) {
      month = monthNamed(row.fields[*columns->month]);
      if (!month) { bad("month \"" + printable(row.fields[*columns->month]) + "\" is no month"); continue; }
    }
    const std::optional<Cents> amount = targetAmount(std::string(row.fields[columns->amount]));
    if (!amount) {
      bad("amount \"" + printable(row.fields[columns->amount]) + "\" is not a finite amount of at least 0");
      continue;
    }
    const Target target{ledger, *category, month, *amount};
    // The first of two equal targets stands and the later row is the bad one, so targets holds at
    // most one for a ledger, category and month.
    if (std::any_of(out.targets.begin(), out.targets.end(), [&](const Target& t) { return sameTarget(t, target); })) {
      bad("a second target of " + std::string(ledger->categories[*category]) + (month ? " in " + std::string(monthAbbreviation(*month)) : ""));
      continue;
    }
    out.targets.push_back(target);
  }
  return out;
}

std::optional<Targets> readTargets(const std::filesystem::path& books) {
  const std::optional<std::string> text = readTargetsFile(books);
  if (!text) return std::nullopt;
  return parseTargets(*text);
}

// Taken by value because it is sorted here. In the key false sorts before true, which puts income
// before expense and a category's own row before its January row, though both have 0 as their last
// part.
std::string targetsCsv(std::vector<Target> targets) {
  auto order = [](const Target& t) {
    return std::tuple(t.ledger == &kExpenseLedger, t.category, t.month.has_value(), t.month.value_or(0));
  };
  std::sort(targets.begin(), targets.end(), [&](const Target& a, const Target& b) { return order(a) < order(b); });
  // The month column is written only if some target has a month; otherwise the file keeps three
  // columns, which columnsOf accepts.
  const bool months = std::any_of(targets.begin(), targets.end(), [](const Target& t) { return t.month.has_value(); });
  std::string out;
  CsvLine header(out);
  for (const char* name : {"ledger", "category", "amount"}) header.field(name);
  if (months) header.field("month");
  header.end();
  for (const Target& t : targets) {
    CsvLine row(out);
    row.field(t.ledger->name);
    row.field(t.ledger->categories[t.category]);
    // This text may hold only digits and a dot, as targetAmount refuses anything else when the
    // file is read again.
    row.field(moneyText(t.amount, false));
    if (months) row.field(t.month ? monthAbbreviation(*t.month) : "");
    row.end();
  }
  return out;
}

// The target is summed over the recorded months only, so a part year is held against a part
// target. With 400 for the category, 500 for March, and January to March recorded, it comes to 400
// + 400 + 500 = 1300.
TargetsReport targetsReport(const YearReport& report, const std::vector<Target>& targets) {
  auto ledgerTargets = [&](const LedgerYear& year) {
    LedgerTargets out{year.monthsRecorded(), {}};
    for (std::size_t k = 0; k < year.cents.size(); ++k) {
      CategoryTarget c{std::nullopt, year.categoryTotal(k)};
      for (int m = 0; m < kMonths; ++m) {
        if (!year.recorded(m)) continue;
        // A month's own target, else the category's.
        std::optional<Cents> month;
        // The last condition makes the order of targets irrelevant: a month's own amount replaces
        // a general one found earlier, and a general one found later does not replace it.
        for (const Target& t : targets)
          if (t.ledger == &year.kind && t.category == k && (!t.month || *t.month == m) && (!month || t.month))
            month = t.amount;
        // c.target stays none when no recorded month has a target, which keeps "no target" apart
        // from a target of 0.
        if (month) c.target = c.target.value_or(0) + *month;
      }
      out.categories.push_back(c);
    }
    return out;
  };
  return {ledgerTargets(report.income), ledgerTargets(report.expense)};
}

std::string badRowText(const BadTargetRow& bad) {
  return std::string(kTargetsFileName) + " line " + std::to_string(bad.line) + ": " + bad.what;
}

}  // namespace hb
