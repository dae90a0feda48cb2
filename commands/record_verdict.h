// One judgement of every used record, for every command that reads them.
// An unsound record can be no month of any year: its year is not a whole
// number from 1 to 9999, its month field is no month word, or an amount is
// no money (not finite, or too large to add up in cents). A suspicious one
// is a month that looks wrong: a year far from today, a total that is not
// the sum of its amounts, a month recorded twice. check names both kinds;
// report and the journal leave the unsound out and include the suspicious,
// with a note for each; CSV and JSON keep every record as it is.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/books.h"
#include "commands/money.h"
#include "commands/output.h"
#include "commands/wording.h"

namespace hb {

enum class Soundness { Unsound, Suspicious };

// The words last until the next record is judged.
struct RecordFinding {
  Soundness kind;
  std::string_view what;  // "year 2026.5 is not a whole number"
};

// What makes a year no month's year: "is not a whole number", "is not a
// year from 1 to 9999"; empty for a year a month can have. The record files
// and an import's CSV are judged by it alike.
std::string_view yearFault(double year);

// What makes an amount no money: "not a finite number", "too large to add
// up" (kLargestAmount or more in size); empty for money. The record files
// and an import's CSV are judged by it alike.
std::string_view amountFault(double amount);

// The years a month of today's books is expected in: from kEarliestYear to
// the year after today's, which latestYear gives.
inline constexpr double kEarliestYear = 1900;

// The first record of each month of a ledger, by its year and month. A
// whole year from 1 to 9999 has its slot in a block of kYearsABlock years,
// made when a record of one of them first comes, so that a ledger of 10000
// months is 10000 look-ups with no allocation each; any other year, which
// no sound record has, is looked up in a map.
class FirstOfMonth {
  static constexpr int kYearsABlock = 64;
  using Block = std::array<RecordNumber, kYearsABlock * kMonths>;

 public:
  // The record that came first with the year and month, n itself when none
  // came before it.
  RecordNumber first(double year, int month, RecordNumber n) {
    if (!isYearOfMonths(year)) [[unlikely]] return firstOfOtherYear(year, month, n);
    const auto index = static_cast<std::size_t>(year) - 1;
    Block* block = blocks_[index / kYearsABlock].get();
    if (!block) [[unlikely]] block = newBlock(index / kYearsABlock);
    RecordNumber& slot = (*block)[index % kYearsABlock * kMonths + static_cast<std::size_t>(month)];
    if (slot == 0) slot = n;
    return slot;
  }

 private:
  RecordNumber firstOfOtherYear(double year, int month, RecordNumber n);
  Block* newBlock(std::size_t block);

  std::array<std::unique_ptr<Block>, 9999 / kYearsABlock + 1> blocks_;
  std::map<std::pair<double, int>, RecordNumber> otherYears_;
};

// The findings of one record, their words written into strings kept from
// record to record, or kept by the judge for the records that share them:
// books of centuries have a finding at most records, nearly always the
// same one as the record before.
class Findings {
 public:
  // The words of a new finding of the kind, empty, to be written.
  std::string& add(Soundness kind);
  // A new finding of the kind in words that last until the next record.
  void add(Soundness kind, std::string_view kept) {
    Slot& slot = next(kind);
    slot.isKept = true;
    slot.kept = kept;
  }
  void clear() { count_ = 0; }
  // Views of the words as they are now, once every finding's are written.
  std::span<const RecordFinding> all() {
    for (std::size_t i = 0; i < count_; ++i) {
      const Slot& slot = slots_[i];
      all_[i] = {slot.kind, slot.isKept ? slot.kept : std::string_view(slot.written)};
    }
    return {all_.data(), count_};
  }

 private:
  struct Slot {
    Soundness kind;
    bool isKept;
    std::string written;
    std::string_view kept;
  };
  Slot& next(Soundness kind) {
    if (count_ == slots_.size()) [[unlikely]] grow();
    Slot& slot = slots_[count_++];
    slot.kind = kind;
    return slot;
  }
  void grow();

  std::vector<Slot> slots_;
  std::vector<RecordFinding> all_;  // a finding for each slot, as all gives them
  std::size_t count_ = 0;
};

// Judges the used records of one ledger in record order: a month recorded
// twice is found at its second record.
class RecordJudge {
 public:
  RecordJudge(const Ledger& ledger, double latestYear);

  // The findings of record n, in the order of its fields; they last until
  // the next record is judged.
  std::span<const RecordFinding> judge(RecordNumber n, const RecordView& record);
  // The month of the record last judged, 0 for January, none when its
  // month field is no month word.
  std::optional<int> month() const { return month_; }

 private:
  void judgeYear(double year);

  const Ledger& ledger_;
  double latestYear_;
  std::string latestYearText_;  // written once: most years past it are each told against it
  // The words of the last year found suspicious or unsound; none at first.
  double wordedYear_ = std::numeric_limits<double>::quiet_NaN();
  std::string yearWords_;
  std::optional<int> month_;
  FirstOfMonth firstOfMonth_;
  Findings findings_;
};

inline bool isUnsound(std::span<const RecordFinding> findings) {
  for (const RecordFinding& f : findings)
    if (f.kind == Soundness::Unsound) return true;
  return false;
}

// The top bit set where an amount is no money (amountFault's rule,
// fabs(a) >= kLargestAmount, NaN included), told by its bits with no
// branch, so that a record's amounts are told in one pass: a magnitude's
// bits are below the largest amount's as an unsigned number, NaN's and
// the infinities' above them, and adding what the largest's bits lack of
// the top bit carries every magnitude at or past them into it.
inline std::uint64_t noMoneyBit(double amount) {
  constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  constexpr std::uint64_t kToTop = kTop - std::bit_cast<std::uint64_t>(kLargestAmount);
  return ((std::bit_cast<std::uint64_t>(amount) & ~kTop) + kToTop) & kTop;
}

// Whether RecordJudge would find a record of the layout unsound, without
// wording why: for a command that passes over the sound records of other
// years, every record of the books. Each field is read where the layout,
// known when compiled, puts it: no loop over the layout's fields.
template <const RecordLayout& Layout>
bool isUnsound(std::span<const std::uint8_t> record) {
  if (!isYearOfMonths(numberIn(record, Layout.year))) return true;
  const std::uint64_t any = [record]<std::size_t... K>(std::index_sequence<K...>) {
    return (noMoneyBit(numberIn(record, Layout.amounts[K])) | ...);
  }(std::make_index_sequence<Layout.amounts.size()>{});
  if (any != 0) return true;
  const Field month = Layout.month;
  return !monthIndex(std::string_view(reinterpret_cast<const char*>(record.data()) + month.offset, month.width));
}

// The one note of a record a command leaves out or includes: "INCOME.REC
// record 7: year 2026.5 is not a whole number: left out", the findings of
// the kind that decided it joined by "; ", to wait in output
// (Output::noteLater); nothing when there is none.
void noteVerdict(Output& output, const Ledger& ledger, RecordNumber n, std::span<const RecordFinding> findings,
                 std::string_view leftOut, std::string_view included);

// The latest year a month of today's books is expected in: next year.
double latestYearFromToday();

}  // namespace hb
