// A ledger's record file: one record a month in a fixed layout, the first
// free slot, adding a month, reading and rewriting records in place.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "console/entry_rules.h"
#include "console/record_file.h"

namespace hb {

// Where a ledger keeps each value of a month in its records.
struct RecordLayout {
  std::string_view fileName;
  std::size_t length;
  Field year;
  Field month;
  std::span<const Field> amounts;
  Field total;
};

// The values of one month as a form holds them.
struct MonthEntry {
  float year = 0;
  MonthName month = MonthName::stored("");
  std::vector<float> amounts;
  float total = 0;
};

class LedgerFile {
 public:
  // Opens the ledger's file in directory; a missing file is created empty.
  LedgerFile(const std::filesystem::path& directory, const RecordLayout& layout);

  // Record n into the buffer. Positions outside 1 to 10000 are outside the
  // ledger and read as a free slot, whatever a longer file holds there.
  void read(RecordNumber n);
  // The buffer as record n, under the file's lock.
  void write(RecordNumber n);
  // Records 1 to 10000 until one whose year reads 0; none when all are used.
  std::optional<RecordNumber> firstFreeSlot();
  // A save: under the lock, the month is written into the first free slot.
  // When records 1 to 10000 are all in use nothing is written.
  std::optional<RecordNumber> add(const MonthEntry& entry);

  // The record in the buffer.
  double year() const { return buffer_.number(layout_.year); }
  MonthName month() const { return MonthName::stored(buffer_.text(layout_.month)); }
  double amount(std::size_t k) const { return buffer_.number(layout_.amounts[k]); }
  double total() const { return buffer_.number(layout_.total); }
  void set(const MonthEntry& entry);

  const RecordLayout& layout() const { return layout_; }
  RecordFile& file() { return file_; }

 private:
  const RecordLayout& layout_;
  RecordFile file_;
  RecordBuffer buffer_;
};

}  // namespace hb
