#include "commands/import_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "commands/escape.h"
#include "console/service_failure.h"

namespace hb {
namespace {

// Ten times the CSV of a full expense ledger.
constexpr std::uint64_t kLargestCsv = 16 * 1024 * 1024;

}  // namespace

ImportFile::ImportFile(const std::filesystem::path& path) : name_(printable(path.string())) {
  // Non-blocking, so that a FIFO given as the file cannot hang the open.
  fd_ = openFile(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (!fd_) failWithErrno(name_, "cannot read", errno);
  struct stat st{};
  if (::fstat(fd_.get(), &st) != 0) failWithErrno(name_, "cannot read", errno);
  if (!S_ISREG(st.st_mode)) throw ServiceFailure(name_ + ": cannot read: not a regular file");
  length_ = static_cast<std::uint64_t>(st.st_size);
  if (length_ > kLargestCsv) refuseTooLarge(length_);
}

// One byte past the largest is enough to know the file is too long.
std::size_t ImportFile::read(std::span<char> out) {
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), kLargestCsv + 1 - done_));
  const ssize_t got = retryOnInterrupt([&] { return ::read(fd_.get(), out.data(), want); });
  if (got < 0) failWithErrno(name_, "cannot read", errno);
  done_ += static_cast<std::uint64_t>(got);
  if (done_ > kLargestCsv) refuseTooLarge(std::max(length_, done_));
  return static_cast<std::size_t>(got);
}

void ImportFile::refuseTooLarge(std::uint64_t bytes) const {
  throw ServiceFailure(name_ + ": " + std::to_string(bytes) +
                       " bytes is more than the CSV of a full ledger: nothing was imported");
}

}  // namespace hb
