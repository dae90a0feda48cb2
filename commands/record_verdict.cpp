#include "commands/record_verdict.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <span>
#include <utility>

#include "commands/local_time.h"
#include "commands/money.h"
#include "commands/wording.h"

namespace hb {
namespace {

// The largest difference between a stored total and its amounts' sum that
// is only rounding.
constexpr double kCent = 0.01;

char* put(char* at, std::string_view text) { return std::copy(text.begin(), text.end(), at); }

// The amounts that are no money, worded; whether every amount is finite.
bool judgeEachAmount(const Ledger& ledger, const RecordView& r, Findings& out) {
  bool finite = true;
  for (std::size_t k = 0; k < r.amounts(); ++k) {
    const double amount = r.amount(k);
    if (noMoneyBit(amount) == 0) continue;
    out.add(Soundness::Unsound) = "amount " + std::to_string(k + 1) + " (" + std::string(ledger.kind.categories[k]) +
                                  ") is " + amountText(amount) + ", " + std::string(amountFault(amount));
    finite = finite && std::isfinite(amount);
  }
  return finite;
}

// A total that is not finite, or of finite amounts and not their sum.
void judgeTotal(double total, double sum, Findings& out) {
  if (!std::isfinite(total))
    out.add(Soundness::Suspicious) = "total is " + amountText(total) + ", not a finite number";
  else
    out.add(Soundness::Suspicious) =
        "total " + amountText(total) + " differs from the sum of its amounts, " + amountText(sum);
}

// A record's amounts added up in their order, and their magnitudes.
struct AmountSums {
  double sum = 0, magnitudes = 0;
};

// Each field read where the layout, known when compiled, puts it: no loop
// over the layout's fields.
template <const RecordLayout& Layout>
AmountSums amountSums(std::span<const std::uint8_t> record) {
  AmountSums sums;
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    const auto add = [&](double amount) {
      sums.sum += amount;
      sums.magnitudes += std::fabs(amount);
    };
    (add(numberIn(record, Layout.amounts[K])), ...);
  }(std::make_index_sequence<Layout.amounts.size()>{});
  return sums;
}

// The amounts' magnitudes added up tell at once that every amount is
// money: below kLargestAmount, none of them can be as large or NaN. Only
// when they are not is each told on its own. The words are made apart,
// only for a record that needs them.
void judgeMoney(const Ledger& ledger, const RecordView& r, Findings& out) {
  const auto [sum, magnitudes] = withLayoutKnown(
      ledger.kind.layout, [&]<const RecordLayout& Layout>() { return amountSums<Layout>(r.bytes()); });
  const bool finite = magnitudes < kLargestAmount || judgeEachAmount(ledger, r, out);
  const double total = r.total();
  if (!std::isfinite(total) || (finite && std::fabs(total - sum) > kCent)) judgeTotal(total, sum, out);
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

FirstOfMonth::Block* FirstOfMonth::newBlock(std::size_t block) {
  blocks_[block] = std::make_unique<Block>();
  return blocks_[block].get();
}

// Apart from the years of months, whose look-up is then a few moves.
RecordNumber FirstOfMonth::firstOfOtherYear(double year, int month, RecordNumber n) {
  return otherYears_.try_emplace({year, month}, n).first->second;
}

void Findings::grow() {
  slots_.emplace_back();
  all_.emplace_back();
}

std::string& Findings::add(Soundness kind) {
  Slot& slot = next(kind);
  slot.isKept = false;
  slot.written.clear();
  return slot.written;
}

// The words of a finding are made only for a record that has one: most
// records have none, and a full ledger is judged in a few milliseconds.
// A year's are kept for the next record, which in books of centuries has
// mostly the same year and the same finding.
void RecordJudge::judgeYear(double year) {
  const std::string_view fault = yearFault(year);
  const bool before = fault.empty() && year < kEarliestYear;
  if (fault.empty() && !before && year <= latestYear_) return;
  if (!(year == wordedYear_)) {
    // "year ", the year, and its fault or the year it is told against.
    char text[5 + 2 * kYearRoom + 32];
    char* at = putYear(put(text, "year "), year);
    if (!fault.empty()) at = put(put(at, " "), fault);
    else if (before) at = putYear(put(at, " is before "), kEarliestYear);
    else at = put(put(at, " is after "), std::string_view(latestYearText_).substr(0, kYearRoom));
    yearWords_.assign(text, at);
    wordedYear_ = year;
  }
  findings_.add(fault.empty() ? Soundness::Suspicious : Soundness::Unsound, yearWords_);
}

RecordJudge::RecordJudge(const Ledger& ledger, double latestYear)
    : ledger_(ledger), latestYear_(latestYear) {
  appendYear(latestYearText_, latestYear);
}

// The month field is told where it lies in the record; its MonthName is
// made only to word a finding.
std::span<const RecordFinding> RecordJudge::judge(RecordNumber n, const RecordView& r) {
  findings_.clear();
  const double year = r.year();
  judgeYear(year);
  const Field field = ledger_.kind.layout.month;
  const std::optional<int> month = month_ =
      monthIndex(std::string_view(reinterpret_cast<const char*>(r.bytes().data()) + field.offset, field.width));
  if (!month) findings_.add(Soundness::Unsound) = "month \"" + monthText(r.month()) + "\" is no month word";
  judgeMoney(ledger_, r, findings_);
  if (month && !std::isnan(year)) {
    if (const RecordNumber first = firstOfMonth_.first(year, *month, n); first != n) {
      std::string& what = findings_.add(Soundness::Suspicious);
      what += r.month().word();
      what += ' ';
      appendYear(what, year);
      what += " is recorded twice: also record ";
      what += std::to_string(first);
    }
  }
  return findings_.all();
}

// Written in place in the notes waiting, for the note nearly every record
// of centuries' books has.
void noteVerdict(Output& output, const Ledger& ledger, RecordNumber n, std::span<const RecordFinding> findings,
                 std::string_view leftOut, std::string_view included) {
  const Soundness kind = isUnsound(findings) ? Soundness::Unsound : Soundness::Suspicious;
  const std::string_view outcome = kind == Soundness::Unsound ? leftOut : included;
  std::size_t words = 0;
  for (const RecordFinding& f : findings)
    if (f.kind == kind) words += 2 + f.what.size();
  if (words == 0) return;
  const std::string_view fileName = ledger.fileName();
  output.noteLater(fileName.size() + kRecordNameRoom + words + 2 + outcome.size(), [&](char* at) {
    at = putRecordName(at, fileName, static_cast<std::uint64_t>(n));
    std::string_view separator = ": ";
    for (const RecordFinding& f : findings) {
      if (f.kind != kind) continue;
      at = put(put(at, separator), f.what);
      separator = "; ";
    }
    return put(put(at, ": "), outcome);
  });
}

double latestYearFromToday() { return localNow().tm_year + 1900 + 1; }

}  // namespace hb
