// A copy of a record file to keep: the whole file as it stands, read under
// the shared lock (a save cut off in its write as its journal will settle
// it), written to a new file that is on disk, with its name, before the copy
// returns. A name already taken (a copy made in the same second) is never
// written over: the copy takes the name with a number added.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "records/save_calls.h"

namespace hb {

struct Copied {
  std::filesystem::path to;  // the name the copy has
  std::uint64_t bytes = 0;
};

// Copies from, a file of recordLength-byte records, into a new file named
// to, or when to is taken, the first free of INCOME-...-2.REC, -3 and on;
// none when there is no file from. A copy that fails part way is removed,
// and the failure is a ServiceFailure naming the file. Every call that
// writes goes through calls.
std::optional<Copied> copyRecordFile(const std::filesystem::path& from, const std::filesystem::path& to,
                                     std::size_t recordLength, const SaveCalls& calls = kSystemSaveCalls);

// The same for bytes already read, by a caller that holds the file's lock;
// the name the copy has.
std::filesystem::path writeCopy(std::span<const std::uint8_t> bytes, const std::filesystem::path& to,
                                const SaveCalls& calls = kSystemSaveCalls);

}  // namespace hb
