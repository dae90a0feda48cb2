// A ledger's record file: one record a month in a fixed layout, the first
// free slot, adding a month, reading and rewriting records in place.
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "records/month_name.h"
#include "records/record_file.h"

namespace hb {

// Where a ledger keeps each value of a month in its records.
struct RecordLayout {
  std::string_view fileName;
  std::size_t length;
  Field year;
  Field month;
  std::span<const Field> amounts;
  Field total;
  std::size_t firstPartial;  // the total is (amounts before this) + (the rest)
};

// The values of one month as a form holds them.
struct MonthEntry {
  float year = 0;
  MonthName month = MonthName::stored("");
  std::vector<float> amounts;
  float total = 0;
};

// The total of a month's amounts as the amounts forms work it out: each of
// the layout's two partial sums adds its amounts in order, in single
// precision, and the total is the first plus the second. Inline: an import
// works it out for every month.
[[gnu::always_inline]] inline float monthTotal(const RecordLayout& layout, std::span<const float> amounts) {
  const auto partialSum = [](std::span<const float> part) {
    float sum = 0;
    if (!part.empty()) sum = part.front();
    for (std::size_t i = 1; i < part.size(); ++i) sum += part[i];
    return sum;
  };
  const std::size_t split = std::min(layout.firstPartial, amounts.size());
  const float first = partialSum(amounts.first(split));
  return split < amounts.size() ? first + partialSum(amounts.subspan(split)) : first;
}

// The month's values into a record's bytes by the layout.
void setMonth(RecordBuffer& record, const RecordLayout& layout, const MonthEntry& entry);
// Whether a record's bytes are those setMonth writes for the month, told
// without writing them: an import tells each month against the record in
// its place.
bool holdsMonth(std::span<const std::uint8_t> record, const RecordLayout& layout, const MonthEntry& entry);
// Whether a record's bytes are those setMonth writes for the values they
// hold: the blanks after each number's eight bytes are there.
bool isAsSet(std::span<const std::uint8_t> record, const RecordLayout& layout);

class LedgerFile {
 public:
  // One pass over the records, as a search step, a year total or a save's
  // free-slot search makes it. While a run is open, reads take their record
  // from a chunk of records read from the file within the run, one system
  // call for many records; the chunk goes with the run, so every pass still
  // reads the file as it stands, the one an import put at the path too. A
  // run never spans a wait for the user or a write: the file may change in
  // between.
  class ReadRun {
   public:
    explicit ReadRun(LedgerFile& file) : file_(file) {
      file_.file_.followReplacement();
      file_.inRun_ = true;
    }
    ~ReadRun() { file_.endRun(); }
    ReadRun(const ReadRun&) = delete;
    ReadRun& operator=(const ReadRun&) = delete;
    // Forgets the chunk, so that the next read goes to the file again.
    void restart() { file_.dropChunk(); }

   private:
    LedgerFile& file_;
  };

  // Opens the ledger's file in books; a missing file is created empty.
  // While another program holds the file's lock, wait pauses (RecordFile).
  LedgerFile(const std::filesystem::path& books, const RecordLayout& layout, LockWait* wait = nullptr);

  // Reads record n. Positions outside 1 to 10000 are outside the
  // ledger and read as a free slot, whatever a longer file holds there.
  // Inline for a pass, which mostly finds its record in the chunk.
  void read(RecordNumber n) {
    if (inRun_ && inChunk(n))
      record_ = std::span(chunk_).subspan(static_cast<std::size_t>(n - chunkFirst_) * layout_.length, layout_.length);
    else
      readFromFile(n);
  }
  // From record n on, a step at a time (1 up the ledger, -1 down), the
  // first record whose year reads year or 0, or the last inside records 1
  // to 10000 when none does: the records passed are looked at only for
  // their year, in the run's chunk where there is one. n itself when it is
  // outside them.
  RecordNumber skipOtherYears(RecordNumber n, int step, double year);
  // The record read or set last as record n, under the file's lock. Each
  // write here (write, rewrite, add) first keeps the file as it was in the
  // history when it is the day's first (ledger_history.h).
  void write(RecordNumber n);
  // A correction of record n, as it was shown: under the lock the record is
  // read again, and the entry is written over it only while it still holds
  // the bytes shown. Another program that changed it in between has its
  // change kept: nothing is written, false is returned, and the record as
  // it now stands is the one read last.
  bool rewrite(RecordNumber n, std::span<const std::uint8_t> shown, const MonthEntry& entry);
  // Records 1 to 10000 until one whose year reads 0; none when all are used.
  std::optional<RecordNumber> firstFreeSlot();
  // A save: under the lock, the month is written into the first free slot.
  // When records 1 to 10000 are all in use nothing is written.
  std::optional<RecordNumber> add(const MonthEntry& entry);

  // The record read or set last.
  std::span<const std::uint8_t> bytes() const { return record_; }
  double year() const { return numberIn(record_, layout_.year); }
  MonthName month() const { return MonthName::stored(textIn(record_, layout_.month)); }
  double amount(std::size_t k) const { return numberIn(record_, layout_.amounts[k]); }
  double total() const { return numberIn(record_, layout_.total); }
  void set(const MonthEntry& entry);

  const RecordLayout& layout() const { return layout_; }
  RecordFile& file() { return file_; }

 private:
  bool inChunk(RecordNumber n) const { return n >= chunkFirst_ && n < chunkFirst_ + chunkRecords_; }
  void readFromFile(RecordNumber n);
  void readChunkFor(RecordNumber n);
  void dropChunk() { chunkRecords_ = 0; }
  void holdRecordInBuffer();
  void endRun();
  void keepDayCopy();

  std::filesystem::path books_;
  const RecordLayout& layout_;
  RecordFile file_;
  RecordBuffer buffer_;
  // The record read last: the buffer, or within a run its place in the
  // chunk, so that a pass copies no record it only looks at.
  std::span<const std::uint8_t> record_;
  bool inRun_ = false;
  std::vector<std::uint8_t> chunk_;
  RecordNumber chunkFirst_ = 0;
  RecordNumber chunkRecords_ = 0;
};

}  // namespace hb
