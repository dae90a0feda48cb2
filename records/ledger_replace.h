// A ledger's record file replaced whole, as an import replaces it. The file
// is held under its exclusive lock from the read to the rename, so that no
// save of another program falls between them, and any write another
// program left unfinished is settled from its journal first, so that no
// journal outlives the old file to be settled into the new one. The old
// file is copied first, the new bytes are written to a file beside it and
// flushed, and that file is renamed over the old one, the directory flushed
// after: a crash at any moment leaves the old ledger or the new one, whole.
// A ledger reached through a symbolic link is replaced where the link
// leads, the new file written beside the link's target and renamed over
// it, so that the link, the saves and the look-up go on finding it.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "records/ledger_file.h"
#include "records/ledger_snapshot.h"
#include "records/lock_wait.h"
#include "records/record_file.h"
#include "records/save_calls.h"
#include "records/shared_read.h"

namespace hb {

// What a replacement writes, as its messages name it: the act, "merge",
// and the ledger it makes, "merged".
struct ReplacementName {
  std::string_view act;
  std::string_view made;
};

inline constexpr ReplacementName kImporting{"import", "imported"};
inline constexpr ReplacementName kMerging{"merge", "merged"};
inline constexpr ReplacementName kRestoring{"restore", "restored"};

class LedgerReplacement {
 public:
  // Opens the ledger's file in books, without creating it, and takes
  // its exclusive lock, held until this goes; a missing file is an empty
  // ledger. A file that is not a whole number of records is refused, as the
  // program refuses it. Its failures name what as what is written. The
  // replacing writes and the rename go through calls, which only tests
  // replace.
  LedgerReplacement(const std::filesystem::path& books, const RecordLayout& layout, const ReplacementName& what,
                    const SaveCalls& calls = kSystemSaveCalls);

  // The ledger as it stands under the lock.
  LedgerSnapshot ledger() const;

  // Each replacement keeps the day's copy of the old file in the history
  // when the day has none (ledger_history.h).
  // Copies the old file whole to backup, or a numbered name beside it when
  // that is taken (a missing file has none), then puts bytes in its place;
  // the name the copy has. A file that cannot be written is refused as a
  // save refuses it. A failure before the rename leaves the old file as it
  // was, and is a ServiceFailure that says so.
  std::filesystem::path replace(std::span<const std::uint8_t> bytes, const std::filesystem::path& backup);

  // Puts bytes in the file's place, the file as it was kept in the history
  // first whether the day has a copy or not, for a restore; the copy's name.
  std::filesystem::path replaceKeepingHistory(std::span<const std::uint8_t> bytes, const std::tm& day);

  // Whether the file holds these months already, byte for byte.
  bool holds(std::span<const MonthEntry> months) const;

  // Replaces the ledger with the months, the old file kept beside it under
  // its dated copy name (copy_name.h) taken at, numbered when that is
  // taken; the copy's path, none for a missing file, which the months make.
  std::optional<std::filesystem::path> replaceWith(std::span<const MonthEntry> months, const std::tm& at);

  // The file the new bytes are written to before the rename.
  std::filesystem::path newFilePath() const;

 private:
  void openLocked();
  void createLocked();
  void writeNewFile(std::span<const std::uint8_t> bytes);
  void putInPlace(std::span<const std::uint8_t> bytes);
  std::string made() const { return "the " + std::string(what_.made) + " ledger"; }
  std::filesystem::path books() const { return path_.parent_path(); }

  std::filesystem::path path_;
  std::filesystem::path target_;  // the file path_ leads to, through any links
  std::string name_;
  const RecordLayout& layout_;
  const ReplacementName& what_;
  SaveCalls calls_;
  StandardErrorWait wait_;
  std::optional<RecordFile> file_;        // under the lock; none for a missing file
  std::optional<FileContents> contents_;  // its whole bytes
};

}  // namespace hb
