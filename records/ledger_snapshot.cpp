/*
 * Gives a ledger's records for reading, either from bytes held whole in memory or from an open
 * file read a window at a time. The constructors take the first way and held the second; window
 * hides the difference from a pass that walks the records. A missing file gives a snapshot without
 * records.
 */
#include "records/ledger_snapshot.h"

#include <algorithm>

namespace hb {

LedgerSnapshot::LedgerSnapshot(const std::filesystem::path& books, const RecordLayout& layout)
    : LedgerSnapshot(layout, readRecordFileShared(books / layout.fileName, layout.length, ledgerBytes(layout))) {}

LedgerSnapshot::LedgerSnapshot(const RecordLayout& layout, std::optional<FileContents> contents) : layout_(layout) {
  if (!contents) return;
  missing_ = false;
  length_ = contents->length;
  unfinished_ = contents->unfinished;
  // The division drops a last part record. The count must be taken before the bytes are moved away
  // below.
  records_ = static_cast<RecordNumber>(contents->bytes.size() / layout.length);
  bytes_ = std::make_shared<const ReadBytes>(std::move(contents->bytes));
}

// Members are initialised in the order the class declares them, so bytes_, which empties file,
// must be declared after length_ and records_.
LedgerSnapshot::LedgerSnapshot(const RecordLayout& layout, std::shared_ptr<const ReadBytes> file)
    : layout_(layout), missing_(false), length_(file->size()),
      records_(static_cast<RecordNumber>(std::min<std::uint64_t>(file->size() / layout.length, kMaxRecords))),
      bytes_(std::move(file)) {}

// About 64 KiB: the reads of a pass cost no more than one whole read.
constexpr std::size_t kWindowBytes = 64 * 1024;

LedgerSnapshot LedgerSnapshot::held(const std::filesystem::path& books, const RecordLayout& layout) {
  LedgerSnapshot ledger(layout, std::nullopt);
  std::optional<SharedRecordFile> file = SharedRecordFile::open(books / layout.fileName, layout.length);
  if (!file) return ledger;
  ledger.missing_ = false;
  ledger.length_ = file->length();
  ledger.unfinished_ = file->unfinished();
  // The limit is applied in 64 bits, before the cast could cut a large count short.
  ledger.records_ = static_cast<RecordNumber>(std::min<std::uint64_t>(ledger.wholeRecords(), kMaxRecords));
  ledger.file_ = std::make_shared<SharedRecordFile>(std::move(*file));
  // The window is a whole number of records, and at least one: 1149 records of 57 bytes make
  // 65493.
  ledger.window_ = std::make_shared<ReadBytes>(std::max<std::size_t>(kWindowBytes / layout.length, 1) * layout.length);
  return ledger;
}

// Records count from 1, so first must be at least 1. With a file open, the span points into the
// shared window and holds only until the next call overwrites it.
std::span<const std::uint8_t> LedgerSnapshot::window(RecordNumber first) const {
  if (first > records_) return {};
  const std::size_t before = static_cast<std::size_t>(first - 1) * layout_.length;
  if (!file_) return bytes().subspan(before);
  const std::size_t rest = static_cast<std::size_t>(records_ - first + 1) * layout_.length;
  const std::span<std::uint8_t> room = std::span(*window_).first(std::min(rest, window_->size()));
  const std::size_t read = file_->read(before, room);
  // A read that comes back short is cut to whole records: 100 bytes of 57-byte records give 57.
  return room.first(read - read % layout_.length);
}

}  // namespace hb
