// What check says of the books as a file-sync engine shares them: the
// conflict copies of a ledger beside the books, and a Syncthing folder
// whose .stignore lets homebooks' own passing files travel.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "commands/check.h"

namespace hb {

// The lines of .stignore that keep homebooks' passing files on the device
// that made them: the rollback journals (settled only into their own file,
// and never another device's), journals set aside, an import's new file,
// and history/, which each device keeps of its own saves.
std::span<const std::string_view> syncIgnoreLines();

// A finding for each conflict copy of the ledger in books.
void checkConflictCopies(const std::filesystem::path& books, const Ledger& ledger, FindingLines& findings);

// A finding when books is a Syncthing folder (it holds .stfolder) whose
// .stignore lacks any of the lines.
void checkSyncIgnores(const std::filesystem::path& books, FindingLines& findings);

}  // namespace hb
