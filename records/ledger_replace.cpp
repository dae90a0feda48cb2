#include "records/ledger_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "console/posix.h"
#include "console/service_failure.h"
#include "records/copy_name.h"
#include "records/ledger_history.h"
#include "records/record_copy.h"

namespace hb {
namespace {

// Where a link leads, to the end of a chain of links; a path that is no
// link, or leads nowhere, is itself (opening it then says why).
std::filesystem::path linkTarget(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
  std::filesystem::path target = std::filesystem::canonical(path, error);
  return error ? path : target;
}

}  // namespace

LedgerReplacement::LedgerReplacement(const std::filesystem::path& books, const RecordLayout& layout,
                                     const ReplacementName& what, const SaveCalls& calls)
    : path_(books / layout.fileName), target_(linkTarget(path_)), name_(layout.fileName), layout_(layout),
      what_(what), calls_(calls) {
  openLocked();
}

// The lock follows a file another import put at the path, and settles a
// write left unfinished, before a byte is read.
void LedgerReplacement::openLocked() {
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path_, error))) return;
  file_.emplace(path_, layout_.length, &wait_, calls_);
  file_->lock();
  ReadBytes bytes(static_cast<std::size_t>(file_->size()));
  file_->readRecords(1, bytes);
  contents_ = FileContents{bytes.size(), std::move(bytes), std::nullopt};
}

LedgerSnapshot LedgerReplacement::ledger() const {
  if (!contents_) return LedgerSnapshot(layout_, std::nullopt);
  const ReadBytes& whole = contents_->bytes;
  const auto held = static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(whole.size(), ledgerBytes(layout_)));
  return LedgerSnapshot(layout_, FileContents{contents_->length, {whole.begin(), whole.begin() + held}, std::nullopt});
}

std::filesystem::path LedgerReplacement::newFilePath() const {
  return target_.string() + ".import-" + std::to_string(::getpid());
}

std::filesystem::path LedgerReplacement::replace(std::span<const std::uint8_t> bytes,
                                                 const std::filesystem::path& backup) {
  std::filesystem::path copy;
  if (file_) {
    file_->refuseUnlessWritable();
    keepDayCopy(books(), layout_, contents_->bytes, today(), calls_);
    copy = writeCopy(contents_->bytes, backup, calls_);
  } else {
    createLocked();
  }
  putInPlace(bytes);
  return copy;
}

std::filesystem::path LedgerReplacement::replaceKeepingHistory(std::span<const std::uint8_t> bytes, const std::tm& day) {
  std::filesystem::path copy;
  if (file_) {
    file_->refuseUnlessWritable();
    copy = keepInHistory(books(), layout_, contents_->bytes, day, calls_);
  } else {
    createLocked();
  }
  putInPlace(bytes);
  return copy;
}

void LedgerReplacement::putInPlace(std::span<const std::uint8_t> bytes) {
  writeNewFile(bytes);
  const std::filesystem::path from = newFilePath();
  if (calls_.rename(from.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    calls_.unlink(from.c_str());
    failWithErrno(name_, "cannot put " + made() + " in place, the ledger is as it was", error);
  }
  if (int error = syncDirectoryOf(calls_, target_); error != 0)
    failWithErrno(name_, made() + " is in place, but its directory cannot be flushed to disk", error);
}

// A missing file is made empty and locked, as a save makes it, so that a
// program that opens it meanwhile waits for the replacement. One that made
// it first may have saved a month the replacement never saw.
void LedgerReplacement::createLocked() {
  file_.emplace(path_, layout_.length, &wait_, calls_);
  file_->lock();
  if (file_->size() != 0)
    throw ServiceFailure(name_ + ": made by another program during the " + std::string(what_.act) + "; nothing was " +
                         std::string(what_.made) + ": " + std::string(what_.act) + " again");
}

// The new file takes the old one's permissions, and is on the disk before
// its rename.
void LedgerReplacement::writeNewFile(std::span<const std::uint8_t> bytes) {
  const std::filesystem::path path = newFilePath();
  // Any file of the name is left by an import of this process number
  // that was cut off, or put there by someone else: it is removed and the
  // file made afresh, never opened where it stands (a FIFO there would
  // hold the import, and the ledger's lock, for ever).
  FileDescriptor fd = createNewFile(calls_, path);
  if (!fd && errno == EEXIST && calls_.unlink(path.c_str()) == 0) fd = createNewFile(calls_, path);
  if (!fd) failWithErrno(path.filename().string(), "cannot create " + made(), errno);
  struct stat old{};
  int error = ::stat(target_.c_str(), &old) == 0 && calls_.fchmod(fd.get(), old.st_mode & 07777) == 0 ? 0 : errno;
  if (error == 0) error = writeAllAt(calls_, fd.get(), 0, bytes).error;
  if (error == 0 && calls_.fdatasync(fd.get()) != 0) error = errno;
  if (error != 0) {
    calls_.unlink(path.c_str());
    failWithErrno(name_, "cannot write " + made() + ", the ledger is as it was", error);
  }
}

bool LedgerReplacement::holds(std::span<const MonthEntry> months) const {
  const std::vector<std::uint8_t> bytes = recordFileOf(months, layout_);
  const std::size_t length = contents_ ? contents_->bytes.size() : 0;
  return length == bytes.size() && (bytes.empty() || std::equal(bytes.begin(), bytes.end(), contents_->bytes.begin()));
}

std::optional<std::filesystem::path> LedgerReplacement::replaceWith(std::span<const MonthEntry> months,
                                                                    const std::tm& at) {
  const bool missing = !file_;
  const std::filesystem::path backup = (path_.parent_path() / datedCopyName(layout_, at)).lexically_normal();
  const std::filesystem::path copy = replace(recordFileOf(months, layout_), backup);
  if (missing) return std::nullopt;
  return copy;
}

}  // namespace hb
