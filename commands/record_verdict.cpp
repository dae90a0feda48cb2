#include "commands/record_verdict.h"

#include <algorithm>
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
void judgeYear(double year, double latestYear, std::vector<RecordFinding>& out) {
  auto text = [year] { return "year " + yearText(year); };
  if (const std::string_view fault = yearFault(year); !fault.empty())
    out.push_back({Soundness::Unsound, text() + " " + std::string(fault)});
  else if (year < kEarliestYear)
    out.push_back({Soundness::Suspicious, text() + " is before " + yearText(kEarliestYear)});
  else if (year > latestYear)
    out.push_back({Soundness::Suspicious, text() + " is after " + yearText(latestYear)});
}

void judgeMoney(const Ledger& ledger, const RecordView& r, std::vector<RecordFinding>& out) {
  bool finite = true;
  double sum = 0;
  for (std::size_t k = 0; k < r.amounts(); ++k) {
    const double amount = r.amount(k);
    // The finding is worded only when there is one.
    if (const std::string_view fault = amountFault(amount); !fault.empty())
      out.push_back({Soundness::Unsound, "amount " + std::to_string(k + 1) + " (" +
                                             std::string(ledger.kind.categories[k]) + ") is " + amountText(amount) +
                                             ", " + std::string(fault)});
    finite = finite && std::isfinite(amount);
    sum += amount;
  }
  if (!std::isfinite(r.total()))
    out.push_back({Soundness::Suspicious, "total is " + amountText(r.total()) + ", not a finite number"});
  else if (finite && std::fabs(r.total() - sum) > kCent)
    out.push_back({Soundness::Suspicious,
                   "total " + amountText(r.total()) + " differs from the sum of its amounts, " + amountText(sum)});
}

}  // namespace

std::string_view yearFault(double year) {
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

std::vector<RecordFinding> RecordJudge::judge(RecordNumber n, const RecordView& r) {
  std::vector<RecordFinding> out;
  judgeYear(r.year(), latestYear_, out);
  const std::optional<int> month = monthIndex(r.month());
  if (!month) out.push_back({Soundness::Unsound, "month \"" + monthText(r.month()) + "\" is no month word"});
  judgeMoney(ledger_, r, out);
  if (month && !std::isnan(r.year())) {
    auto [first, isNew] = firstOfMonth_.try_emplace({r.year(), *month}, n);
    if (!isNew)
      out.push_back({Soundness::Suspicious, monthText(r.month()) + " " + yearText(r.year()) +
                                                " is recorded twice: also record " + std::to_string(first->second)});
  }
  return out;
}

bool isUnsound(const std::vector<RecordFinding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const RecordFinding& f) { return f.kind == Soundness::Unsound; });
}

bool isUnsound(const RecordView& r) {
  const double year = r.year();
  if (!yearFault(year).empty() || !monthIndex(r.month())) return true;
  for (std::size_t k = 0; k < r.amounts(); ++k)
    if (!amountFault(r.amount(k)).empty()) return true;
  return false;
}

std::string verdictNote(const Ledger& ledger, RecordNumber n, const std::vector<RecordFinding>& findings,
                        std::string_view leftOut, std::string_view included) {
  const Soundness kind = isUnsound(findings) ? Soundness::Unsound : Soundness::Suspicious;
  std::string what;
  for (const RecordFinding& f : findings) {
    if (f.kind != kind) continue;
    if (!what.empty()) what += "; ";
    what += f.what;
  }
  if (what.empty()) return "";
  return recordName(ledger.fileName(), n) + ": " + what + ": " + std::string(kind == Soundness::Unsound ? leftOut : included);
}

double latestYearFromToday() { return localNow().tm_year + 1900 + 1; }

}  // namespace hb
