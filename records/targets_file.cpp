#include "records/targets_file.h"

#include <sys/file.h>

#include <cerrno>
#include <fstream>
#include <span>
#include <sstream>

#include "console/posix.h"
#include "console/service_failure.h"

namespace hb {

std::optional<std::string> readTargetsFile(const std::filesystem::path& books) {
  const std::filesystem::path path = books / kTargetsFileName;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errno == ENOENT) return std::nullopt;
    failWithErrno(std::string(kTargetsFileName), "cannot read", errno != 0 ? errno : EIO);
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) failWithErrno(std::string(kTargetsFileName), "cannot read", EIO);
  return std::move(text).str();
}

void replaceTargetsFile(const std::filesystem::path& books,
                        const std::function<std::string(const std::optional<std::string>&)>& change, LockWait* wait,
                        const SaveCalls& calls) {
  const std::string name(kTargetsFileName);
  // The lock is the books directory's own: the file itself is a new one
  // after every change, and a lock file would be one more file to sync.
  const FileDescriptor lock(calls.open(books.empty() ? "." : books.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!lock) failWithErrno(books.string(), "cannot open", errno);
  takeFileLock(lock.get(), LOCK_EX, name, wait);

  const std::string text = change(readTargetsFile(books));
  const std::filesystem::path path = books / kTargetsFileName;
  const std::filesystem::path fresh = books / kTargetsNewFileName;
  // Under the lock no other writer has it open: one left by a write cut
  // off is stale.
  calls.unlink(fresh.c_str());
  const FileDescriptor fd = createNewFile(calls, fresh);
  if (!fd) failWithErrno(name, "cannot create " + fresh.filename().string(), errno);
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  int error = writeAllAt(calls, fd.get(), 0, bytes).error;
  if (error == 0 && calls.fsync(fd.get()) != 0) error = errno;
  if (error == 0 && calls.rename(fresh.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    calls.unlink(fresh.c_str());
    failWithErrno(name, "cannot write", error);
  }
  if ((error = syncDirectoryOf(calls, path)) != 0) failWithErrno(name, "cannot write", error);
}

}  // namespace hb
