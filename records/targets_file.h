// The household's monthly targets, TARGETS.CSV in the books directory: a
// small text file that the commands read as it stands and replace whole,
// so that a reader sees the old file or the new and never part of one.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "records/lock_wait.h"
#include "records/save_calls.h"

namespace hb {

inline constexpr std::string_view kTargetsFileName = "TARGETS.CSV";
// The new text's file until it is renamed over TARGETS.CSV.
inline constexpr std::string_view kTargetsNewFileName = "TARGETS.CSV.new";

// The text of TARGETS.CSV in books; none when there is no such file. A
// file that cannot be read is a ServiceFailure naming it.
std::optional<std::string> readTargetsFile(const std::filesystem::path& books);

// Replaces TARGETS.CSV in books with what change makes of its text (none
// when there is no file), under an exclusive lock of its own, the books
// directory's flock, from the read to the rename: the new text is written to TARGETS.CSV.new, synced,
// renamed over the file and the directory synced. A failure is a
// ServiceFailure naming the file, and leaves the old file as it was.
void replaceTargetsFile(const std::filesystem::path& books,
                        const std::function<std::string(const std::optional<std::string>&)>& change, LockWait* wait,
                        const SaveCalls& calls = kSystemSaveCalls);

}  // namespace hb
