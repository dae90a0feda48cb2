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
  records_ = static_cast<RecordNumber>(contents->bytes.size() / layout.length);
  bytes_ = std::make_shared<const ReadBytes>(std::move(contents->bytes));
}

LedgerSnapshot::LedgerSnapshot(const RecordLayout& layout, std::shared_ptr<const ReadBytes> file)
    : layout_(layout), missing_(false), length_(file->size()),
      records_(static_cast<RecordNumber>(std::min<std::uint64_t>(file->size() / layout.length, kMaxRecords))),
      bytes_(std::move(file)) {}

}  // namespace hb
