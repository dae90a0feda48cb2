// The ledgers the benchmarks work on: full record files in a scratch
// directory, the program's own screen images, and the headless console that
// drives the real forms.
#pragma once

#include <filesystem>

#include "console/console.h"
#include "tests/support/headless_backend.h"
#include "tests/support/temp_dir.h"
#include "records/ledger_file.h"
#include "forms/services.h"

namespace hb::bench {

// The looked-up year sits at the first and the last record only; every
// record between belongs to another year, so a paging key reads them all.
inline constexpr float kLookedUpYear = 1995;
inline constexpr const char* kLookedUpYearTyped = "95";
inline constexpr float kOtherYear = 1996;

// Writes records 1 to count of a ledger in one go: record n holds n as every
// amount and as its total, so a test of what is on show can tell records apart.
void writeLedger(const std::filesystem::path& directory, const RecordLayout& layout, RecordNumber count);

// Writes both ledgers of books of count months each: record n is month n
// from January 1900 on, with amounts of varied cents and their total as the
// forms work it out.
void writeFullBooks(const std::filesystem::path& directory, RecordNumber count);

// The program's console on the headless backend, with the built screen
// images and the records in a scratch directory.
struct HeadlessProgram {
  HeadlessProgram();

  test::TempDir dir{"homebooks-bench"};
  HeadlessBackend keys;
  Console console{keys};
  ScreenLibrary screens;
  Services services;
};

// Thrown from a key checkpoint when the benchmark has run enough: it unwinds
// the form, which would otherwise wait for the next key.
struct Finished {};

}  // namespace hb::bench
