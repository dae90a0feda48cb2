// A ledger as it stands on disk for the commands: its records 1 to 10000 and
// the length of its file, a missing file being an empty ledger, as a save cut
// off in its write will be left when its journal is settled. Read once whole
// (for import, which replaces it, and the commands that look records up),
// or held: the file stays open under the shared lock and its records are
// read a window at a time, in passes from record 1, so that the memory a
// command needs does not grow with the books.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "records/ledger_file.h"
#include "records/month_name.h"
#include "records/record_file.h"
#include "records/shared_read.h"

namespace hb {

// The values of one record, read from its bytes by the ledger's layout.
class RecordView {
 public:
  RecordView(std::span<const std::uint8_t> bytes, const RecordLayout& layout) : bytes_(bytes), layout_(layout) {}
  double year() const { return numberIn(bytes_, layout_.year); }
  // From the bytes where they lie, no string between: the commands read
  // every month.
  MonthName month() const {
    return MonthName::stored({reinterpret_cast<const char*>(bytes_.data()) + layout_.month.offset, layout_.month.width});
  }
  std::size_t amounts() const { return layout_.amounts.size(); }
  double amount(std::size_t k) const { return numberIn(bytes_, layout_.amounts[k]); }
  double total() const { return numberIn(bytes_, layout_.total); }
  // A free slot: its year reads 0.
  bool free() const { return year() == 0; }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  std::span<const std::uint8_t> bytes_;
  const RecordLayout& layout_;
};

// The bytes of records 1 to 10000, the most of a file a snapshot holds.
inline std::uint64_t ledgerBytes(const RecordLayout& layout) {
  return static_cast<std::uint64_t>(kMaxRecords) * layout.length;
}

class LedgerSnapshot {
 public:
  // Reads the ledger's file in books under the shared lock; nothing is
  // created or changed. Failures are ServiceFailures naming the file.
  LedgerSnapshot(const std::filesystem::path& books, const RecordLayout& layout);
  // The ledger in contents, a file read by other means; none is a missing file.
  LedgerSnapshot(const RecordLayout& layout, std::optional<FileContents> contents);
  // The ledger in a whole file read by other means, whose bytes the
  // snapshot shares, records 1 to 10000 of them.
  LedgerSnapshot(const RecordLayout& layout, std::shared_ptr<const ReadBytes> file);
  // The ledger's file in books held under the shared lock until the last
  // copy of the snapshot goes; failures as reading it whole.
  static LedgerSnapshot held(const std::filesystem::path& books, const RecordLayout& layout);

  const RecordLayout& layout() const { return layout_; }
  bool missing() const { return missing_; }
  std::uint64_t fileLength() const { return length_; }
  // The records whole in the file, those past record 10000 too.
  std::uint64_t wholeRecords() const { return length_ / layout_.length; }
  // A length that is not a whole number of records.
  bool torn() const { return length_ % layout_.length != 0; }
  // A save cut off in its write, which the records are read as settled.
  const std::optional<UnfinishedWrite>& unfinishedWrite() const { return unfinished_; }
  // Records 1 to this are held: the whole records up to record 10000.
  RecordNumber records() const { return records_; }
  // The records from first on, whole ones, as many as one window holds:
  // all of them when read whole. Each window is read over the last; empty
  // past records(), or where a held file ends early.
  std::span<const std::uint8_t> window(RecordNumber first) const;

  // Read whole only: the bytes of records 1 to records(), and one record.
  std::span<const std::uint8_t> bytes() const {
    if (!bytes_) return {};
    return std::span(*bytes_).first(static_cast<std::size_t>(records_) * layout_.length);
  }
  RecordView record(RecordNumber n) const {
    return {std::span(*bytes_).subspan(static_cast<std::size_t>(n - 1) * layout_.length, layout_.length), layout_};
  }

 private:
  const RecordLayout& layout_;
  bool missing_ = true;
  std::uint64_t length_ = 0;
  RecordNumber records_ = 0;
  std::optional<UnfinishedWrite> unfinished_;
  // Shared by the snapshot's copies, which never change them: a command
  // that hands a ledger on copies no bytes.
  std::shared_ptr<const ReadBytes> bytes_;
  // Held: the open file, and the one window its records are read into.
  std::shared_ptr<SharedRecordFile> file_;
  std::shared_ptr<ReadBytes> window_;
};

// Calls each(first, bytes) for every window of the ledger's records from
// record 1, first being the number of its first record.
template <class Each>
void forEachWindow(const LedgerSnapshot& ledger, Each&& each) {
  for (RecordNumber first = 1; first <= ledger.records();) {
    const std::span<const std::uint8_t> bytes = ledger.window(first);
    if (bytes.empty()) return;
    each(first, bytes);
    first = static_cast<RecordNumber>(first + bytes.size() / ledger.layout().length);
  }
}

}  // namespace hb
