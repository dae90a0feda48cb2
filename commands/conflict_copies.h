// The conflict copies a file-sync engine makes when a ledger was saved on
// two devices between two syncs: it keeps one file and renames the other.
// Whose save a copy holds cannot be told from its name (Syncthing names
// the device whose save won, and keeps the older save in the copy); only
// its months tell, which homebooks merge takes.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/ledger_layouts.h"

namespace hb {

// How one engine names a copy of INCOME.REC: INCOME, then start, a middle
// that holds contains, end, and .REC.
struct ConflictPattern {
  std::string_view engine;
  std::string_view start;
  std::string_view contains;
  std::string_view end;
};

// Syncthing's INCOME.sync-conflict-20261225-101010-ABCDEFG.REC, Nextcloud's
// INCOME (conflicted copy 2026-12-25 101010).REC and Dropbox's
// INCOME (NAME's conflicted copy 2026-12-25).REC.
std::span<const ConflictPattern> conflictPatterns();

// The ledger whose conflict copy a file of this name is; none for any
// other name.
const LedgerKind* conflictCopyOf(std::string_view name);

// The conflict copies of either ledger in books, in name order.
std::vector<std::filesystem::path> conflictCopiesIn(const std::filesystem::path& books);

// The one line a command says on standard error when there are any:
// empty when there are none.
std::string conflictCopiesNote(const std::filesystem::path& books);

}  // namespace hb
