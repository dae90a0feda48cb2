// Copies of the books to keep: both record files as they stand, copied
// into a directory under names that carry the date and time.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>

#include "commands/books.h"
#include "commands/output.h"

namespace hb::commands {

// INCOME.REC copied at 14:05:09 on 22 December 2026 is
// INCOME-20261222-140509.REC.
std::string backupName(const RecordLayout& layout, const std::tm& at);

// Copies both record files of books into directory, saying each copy as
// it is written and noting a ledger that has no file; a copy is never
// written over an existing file. The copies written.
int backUp(const std::filesystem::path& books, const std::filesystem::path& directory, const std::tm& at,
           Output& output);

}  // namespace hb::commands
