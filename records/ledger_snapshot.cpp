#include "records/ledger_snapshot.h"

#include <algorithm>

#include "records/shared_read.h"

namespace hb {

LedgerSnapshot::LedgerSnapshot(const std::filesystem::path& directory, const RecordLayout& layout)
    : layout_(layout) {
  const std::uint64_t ledgerBytes = static_cast<std::uint64_t>(kMaxRecords) * layout.length;
  auto contents = readRecordFileShared(directory / layout.fileName, layout.length, ledgerBytes);
  if (!contents) return;
  missing_ = false;
  length_ = contents->length;
  unfinished_ = contents->unfinished;
  bytes_ = std::move(contents->bytes);
  records_ = static_cast<RecordNumber>(bytes_.size() / layout.length);
  bytes_.resize(static_cast<std::size_t>(records_) * layout.length);
}

}  // namespace hb
