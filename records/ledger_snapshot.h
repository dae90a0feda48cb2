// A ledger as it stands on disk, read once whole for the commands (report,
// export, check, and import, which replaces it): its records 1 to 10000 and
// the length of its file, a missing file being an empty ledger, as a save cut
// off in its write will be left when its journal is settled.
#pragma once

#include <cstdint>
#include <filesystem>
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
  MonthName month() const { return MonthName::stored(textIn(bytes_, layout_.month)); }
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
  // The bytes of records 1 to records().
  std::span<const std::uint8_t> bytes() const { return bytes_; }
  RecordView record(RecordNumber n) const {
    return {std::span(bytes_).subspan(static_cast<std::size_t>(n - 1) * layout_.length, layout_.length), layout_};
  }

 private:
  const RecordLayout& layout_;
  bool missing_ = true;
  std::uint64_t length_ = 0;
  RecordNumber records_ = 0;
  std::optional<UnfinishedWrite> unfinished_;
  ReadBytes bytes_;
};

}  // namespace hb
