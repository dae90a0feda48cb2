#include "records/ledger_snapshot.h"

namespace hb {

LedgerSnapshot::LedgerSnapshot(const std::filesystem::path& books, const RecordLayout& layout)
    : LedgerSnapshot(layout, readRecordFileShared(books / layout.fileName, layout.length, ledgerBytes(layout))) {}

LedgerSnapshot::LedgerSnapshot(const RecordLayout& layout, std::optional<FileContents> contents) : layout_(layout) {
  if (!contents) return;
  missing_ = false;
  length_ = contents->length;
  unfinished_ = contents->unfinished;
  bytes_ = std::move(contents->bytes);
  records_ = static_cast<RecordNumber>(bytes_.size() / layout.length);
  bytes_.resize(static_cast<std::size_t>(records_) * layout.length);
}

}  // namespace hb
