// Copies of the books to keep: both record files as they stand, and the
// targets file where there is one, copied into a directory under names
// that carry the date and time.
#pragma once

#include <ctime>
#include <filesystem>

#include "commands/books.h"
#include "commands/output.h"

namespace hb {

// Copies both record files of books into the directory into, each under
// its dated copy name (records/copy_name.h), saying each copy as it is
// written and noting a ledger that has no file; a copy is never written
// over an existing file; TARGETS.CSV too where the books have it. The
// copies written.
int backUp(const std::filesystem::path& books, const std::filesystem::path& into, const std::tm& at,
           Output& output);

}  // namespace hb
