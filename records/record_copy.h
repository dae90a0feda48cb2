// A copy of a record file to keep: the whole file as it stands, read under
// the shared lock (a save cut off in its write as its journal will settle
// it), written to a new file that is on disk, with its name, before the copy
// returns.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace hb {

// Copies from, a file of recordLength-byte records, into to, which must not
// exist yet; the bytes copied, or none when there is no file from. A copy
// that fails part way is removed, and the failure is a ServiceFailure naming
// the file.
std::optional<std::uint64_t> copyRecordFile(const std::filesystem::path& from, const std::filesystem::path& to,
                                            std::size_t recordLength);

// The same for bytes already read, by a caller that holds the file's lock.
void writeCopy(std::span<const std::uint8_t> bytes, const std::filesystem::path& to);

}  // namespace hb
