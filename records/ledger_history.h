// The history of a ledger: history/ in the books directory holds the file
// as it was before the first write of each day (a save, a correction, an
// import, a merge, a restore), as history/INCOME-20261225.REC, and the last
// 30 such copies of each ledger; and the copies a restore keeps and the
// merged conflict copies moved there so that they are never merged twice.
// Every call that makes or removes a file of it goes through SaveCalls.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "records/ledger_file.h"
#include "records/save_calls.h"

namespace hb {

inline constexpr std::string_view kHistoryDirectory = "history";
inline constexpr std::size_t kDayCopiesKept = 30;

// The local date of now, which names the day's copy.
std::tm today();

// The day's copy of a ledger whose file in books holds bytes, kept in
// history/ unless the day has one, and the oldest day copies past the last
// 30 removed; the copy's path when one was made. An empty file has none
// worth keeping. A failure is a ServiceFailure naming the copy.
std::optional<std::filesystem::path> keepDayCopy(const std::filesystem::path& books, const RecordLayout& layout,
                                                 std::span<const std::uint8_t> bytes, const std::tm& day,
                                                 const SaveCalls& calls = kSystemSaveCalls);

// The same copy made whether the day has one or not: numbered beside it
// (INCOME-20261225-2.REC) when it has. Empty files too, so that what is
// replaced can always be put back.
std::filesystem::path keepInHistory(const std::filesystem::path& books, const RecordLayout& layout,
                                    std::span<const std::uint8_t> bytes, const std::tm& day,
                                    const SaveCalls& calls = kSystemSaveCalls);

// Moves file into history/ under its own name, numbered when that is
// taken; the path it now has. A failure is a ServiceFailure.
std::filesystem::path moveIntoHistory(const std::filesystem::path& books, const std::filesystem::path& file,
                                      const SaveCalls& calls = kSystemSaveCalls);

}  // namespace hb
