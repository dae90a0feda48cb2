#include "commands/record_verdict.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

#include "commands/local_time.h"
#include "commands/money.h"
#include "commands/wording.h"

namespace hb {
namespace {

// The largest difference between a stored total and its amounts' sum that
// is only rounding.
constexpr double kCent = 0.01;

// The words of a finding are made only for a record that has one: most
// records have none, and a full ledger is judged in a few milliseconds.
void judgeYear(double year, double latestYear, std::string_view latestYearText, Findings& out) {
  const std::string_view fault = yearFault(year);
  const Soundness kind = fault.empty() ? Soundness::Suspicious : Soundness::Unsound;
  const bool before = fault.empty() && year < kEarliestYear;
  if (fault.empty() && !before && year <= latestYear) return;
  std::string& what = out.add(kind);
  what += "year ";
  appendYear(what, year);
  if (!fault.empty()) {
    what += ' ';
    what += fault;
  } else {
    what += before ? " is before " : " is after ";
    if (before) appendYear(what, kEarliestYear);
    else what += latestYearText;
  }
}

void judgeMoney(const Ledger& ledger, const RecordView& r, Findings& out) {
  bool finite = true;
  double sum = 0;
  for (std::size_t k = 0; k < r.amounts(); ++k) {
    const double amount = r.amount(k);
    sum += amount;
    // Money, the rule of amountFault in one compare; the finding is worded
    // only when there is one.
    if (std::fabs(amount) < kLargestAmount) continue;
    out.add(Soundness::Unsound) = "amount " + std::to_string(k + 1) + " (" + std::string(ledger.kind.categories[k]) +
                                  ") is " + amountText(amount) + ", " + std::string(amountFault(amount));
    finite = finite && std::isfinite(amount);
  }
  if (!std::isfinite(r.total()))
    out.add(Soundness::Suspicious) = "total is " + amountText(r.total()) + ", not a finite number";
  else if (finite && std::fabs(r.total() - sum) > kCent)
    out.add(Soundness::Suspicious) =
        "total " + amountText(r.total()) + " differs from the sum of its amounts, " + amountText(sum);
}

}  // namespace

std::string_view yearFault(double year) {
  if (isYearOfMonths(year)) return "";
  if (std::isnan(year) || year != std::trunc(year)) return "is not a whole number";
  if (year < 1 || year > 9999) return "is not a year from 1 to 9999";
  return "";
}

// The rule of centsOf, told without working the cents out.
std::string_view amountFault(double amount) {
  if (!std::isfinite(amount)) return "not a finite number";
  if (std::fabs(amount) >= kLargestAmount) return "too large to add up";
  return "";
}

RecordNumber FirstOfMonth::first(double year, int month, RecordNumber n) {
  if (!yearFault(year).empty()) return otherYears_.try_emplace({year, month}, n).first->second;
  const auto index = static_cast<std::size_t>(year) - 1;
  std::unique_ptr<Block>& block = blocks_[index / kYearsABlock];
  if (!block) block = std::make_unique<Block>();
  RecordNumber& slot = (*block)[index % kYearsABlock * kMonths + static_cast<std::size_t>(month)];
  if (slot == 0) slot = n;
  return slot;
}

std::string& Findings::add(Soundness kind) {
  if (count_ == list_.size()) list_.emplace_back();
  RecordFinding& finding = list_[count_++];
  finding.kind = kind;
  finding.what.clear();
  return finding.what;
}

RecordJudge::RecordJudge(const Ledger& ledger, double latestYear)
    : ledger_(ledger), latestYear_(latestYear) {
  appendYear(latestYearText_, latestYear);
}

std::span<const RecordFinding> RecordJudge::judge(RecordNumber n, const RecordView& r) {
  findings_.clear();
  judgeYear(r.year(), latestYear_, latestYearText_, findings_);
  const MonthName monthName = r.month();
  const std::optional<int> month = month_ = monthIndex(monthName);
  if (!month) findings_.add(Soundness::Unsound) = "month \"" + monthText(monthName) + "\" is no month word";
  judgeMoney(ledger_, r, findings_);
  if (month && !std::isnan(r.year())) {
    if (const RecordNumber first = firstOfMonth_.first(r.year(), *month, n); first != n) {
      std::string& what = findings_.add(Soundness::Suspicious);
      what += monthName.word();
      what += ' ';
      appendYear(what, r.year());
      what += " is recorded twice: also record ";
      what += std::to_string(first);
    }
  }
  return findings_.all();
}

bool isUnsound(std::span<const RecordFinding> findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const RecordFinding& f) { return f.kind == Soundness::Unsound; });
}

bool verdictNote(std::string& note, const Ledger& ledger, RecordNumber n, std::span<const RecordFinding> findings,
                 std::string_view leftOut, std::string_view included) {
  const Soundness kind = isUnsound(findings) ? Soundness::Unsound : Soundness::Suspicious;
  note.clear();
  for (const RecordFinding& f : findings) {
    if (f.kind != kind) continue;
    if (note.empty()) {
      appendRecordName(note, ledger.fileName(), static_cast<std::uint64_t>(n));
      note += ": ";
    } else {
      note += "; ";
    }
    note += f.what;
  }
  if (note.empty()) return false;
  note += ": ";
  note += kind == Soundness::Unsound ? leftOut : included;
  return true;
}

double latestYearFromToday() { return localNow().tm_year + 1900 + 1; }

}  // namespace hb
