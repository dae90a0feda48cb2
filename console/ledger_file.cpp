/*
 * Moves one month at a time between the record file and a single buffer, which the accessors,
 * write and the free-slot search all share, so each read replaces what was there.
 */
#include "console/ledger_file.h"

namespace hb {

LedgerFile::LedgerFile(const std::filesystem::path& directory, const RecordLayout& layout)
    : layout_(layout), file_(directory / layout.fileName, layout.length), buffer_(layout.length) {}

void LedgerFile::read(RecordNumber n) {
  if (n < 1 || n > kMaxRecords) {
    for (auto& b : buffer_.bytes()) b = 0;
    return;
  }
  file_.read(n, buffer_);
}

void LedgerFile::write(RecordNumber n) {
  RecordLock lock(file_);
  file_.write(n, buffer_);
}

std::optional<RecordNumber> LedgerFile::firstFreeSlot() {
  for (RecordNumber n = 1; n <= kMaxRecords; ++n) {
    read(n);
    if (year() == 0) return n;
  }
  return std::nullopt;
}

std::optional<RecordNumber> LedgerFile::add(const MonthEntry& entry) {
  // Taken before the search, so that no other holder of the lock fills the slot before it is
  // written.
  RecordLock lock(file_);
  // Searching overwrites the buffer, so set must follow it.
  auto slot = firstFreeSlot();
  if (!slot) return std::nullopt;
  set(entry);
  file_.write(*slot, buffer_);
  return slot;
}

void LedgerFile::set(const MonthEntry& entry) {
  buffer_.setNumber(layout_.year, entry.year);
  buffer_.setText(layout_.month, entry.month.text());
  for (std::size_t k = 0; k < layout_.amounts.size(); ++k) buffer_.setNumber(layout_.amounts[k], entry.amounts[k]);
  buffer_.setNumber(layout_.total, entry.total);
}

}  // namespace hb
