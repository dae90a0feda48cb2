/*
 * Copies a record file into a new file under the first name not taken. copyRecordFile reads the
 * whole source and passes its bytes to writeCopy, which claims a name, writes, and waits for the
 * disk before it returns that name. A failure after the name is claimed removes the new file
 * before it is reported.
 */
#include "records/record_copy.h"

#include <cerrno>
#include <limits>

#include "console/posix.h"
#include "console/service_failure.h"
#include "records/shared_read.h"

namespace hb {
namespace {

// INCOME-20261225-091302.REC, then INCOME-20261225-091302-2.REC.
std::filesystem::path numbered(const std::filesystem::path& to, int n) {
  if (n == 1) return to;
  std::filesystem::path name = to;
  name.replace_filename(to.stem().string() + "-" + std::to_string(n) + to.extension().string());
  return name;
}

// Far more copies in one second than anyone makes.
constexpr int kMostNumbers = 1000;

}  // namespace

std::optional<Copied> copyRecordFile(const std::filesystem::path& from, const std::filesystem::path& to,
                                     std::size_t recordLength, const SaveCalls& calls) {
  // The largest limit there is, so that records past 10000 are copied too.
  auto contents = readRecordFileShared(from, recordLength, std::numeric_limits<std::uint64_t>::max());
  if (!contents) return std::nullopt;
  return Copied{writeCopy(contents->bytes, to, calls), contents->bytes.size()};
}

std::filesystem::path writeCopy(std::span<const std::uint8_t> bytes, const std::filesystem::path& to,
                                const SaveCalls& calls) {
  FileDescriptor fd;
  std::filesystem::path path;
  for (int n = 1; !fd && n <= kMostNumbers; ++n) {
    path = numbered(to, n);
    fd = createNewFile(calls, path);
    // Only a taken name is worth the next number; another error ends the search.
    if (!fd && errno != EEXIST) break;
  }
  const std::string name = path.filename().string();
  if (!fd) failWithErrno(name, "cannot create copy", errno);
  // Each step runs only if those before it succeeded, so error keeps the first reason, and unlink
  // below cannot overwrite it.
  int error = writeAllAt(calls, fd.get(), 0, bytes).error;
  if (error == 0 && calls.fsync(fd.get()) != 0) error = errno;
  if (error == 0) error = syncDirectoryOf(calls, path);
  if (error != 0) {
    calls.unlink(path.c_str());
    failWithErrno(name, "cannot write copy", error);
  }
  return path;
}

}  // namespace hb
