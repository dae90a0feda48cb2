#include "records/rollback_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/posix.h"
#include "console/service_failure.h"
#include "records/record_file.h"

namespace hb {
namespace {

// A journal: a mark, the write's place, the file's former length, the
// counts of the former and the written bytes, those bytes, and a checksum
// of all before it, so that a journal cut short is known for one. Numbers
// are little-endian.
constexpr std::uint8_t kMark[8] = {'H', 'B', 'J', 'O', 'U', 'R', 'N', '1'};
constexpr std::size_t kHeadBytes = 8 + 8 + 8 + 4 + 4;
constexpr std::size_t kSumBytes = 8;
// Far more than any record; a journal that counts more is not one.
constexpr std::size_t kMostBytes = 64 * 1024;
constexpr std::size_t kMostJournalBytes = kHeadBytes + 2 * kMostBytes + kSumBytes;

void putNumber(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t numberAt(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// FNV-1a of 64 bits: enough to tell a whole journal from one cut short.
std::uint64_t checksum(std::span<const std::uint8_t> bytes) {
  std::uint64_t sum = 0xcbf29ce484222325ULL;
  for (std::uint8_t b : bytes) sum = (sum ^ b) * 0x100000001b3ULL;
  return sum;
}

// How many of the bytes written from at lay within the former length.
std::size_t formerCount(off_t at, std::uint64_t formerSize, std::size_t written) {
  const auto start = static_cast<std::uint64_t>(at);
  return start < formerSize ? static_cast<std::size_t>(std::min<std::uint64_t>(written, formerSize - start)) : 0;
}

std::vector<std::uint8_t> encode(const JournalEntry& entry) {
  std::vector<std::uint8_t> out(std::begin(kMark), std::end(kMark));
  putNumber(out, static_cast<std::uint64_t>(entry.at), 8);
  putNumber(out, entry.formerSize, 8);
  putNumber(out, entry.former.size(), 4);
  putNumber(out, entry.written.size(), 4);
  out.insert(out.end(), entry.former.begin(), entry.former.end());
  out.insert(out.end(), entry.written.begin(), entry.written.end());
  putNumber(out, checksum(out), 8);
  return out;
}

std::optional<JournalEntry> decode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeadBytes + kSumBytes || !std::equal(std::begin(kMark), std::end(kMark), bytes.begin()))
    return std::nullopt;
  const std::size_t former = numberAt(bytes, 24, 4);
  const std::size_t written = numberAt(bytes, 28, 4);
  if (former > kMostBytes || written > kMostBytes || bytes.size() != kHeadBytes + former + written + kSumBytes)
    return std::nullopt;
  const auto body = bytes.first(bytes.size() - kSumBytes);
  if (numberAt(bytes, body.size(), 8) != checksum(body)) return std::nullopt;
  JournalEntry entry;
  entry.at = static_cast<off_t>(numberAt(bytes, 8, 8));
  entry.formerSize = numberAt(bytes, 16, 8);
  if (entry.at < 0 || former != formerCount(entry.at, entry.formerSize, written)) return std::nullopt;
  const auto formerBytes = bytes.subspan(kHeadBytes, former);
  const auto writtenBytes = bytes.subspan(kHeadBytes + former, written);
  entry.former.assign(formerBytes.begin(), formerBytes.end());
  entry.written.assign(writtenBytes.begin(), writtenBytes.end());
  return entry;
}

}  // namespace

JournalEntry JournalEntry::forWrite(off_t at, std::uint64_t formerSize, std::span<const std::uint8_t> formerRecord,
                                    std::span<const std::uint8_t> bytes) {
  const auto former = formerRecord.first(formerCount(at, formerSize, bytes.size()));
  return {at, formerSize, {former.begin(), former.end()}, {bytes.begin(), bytes.end()}};
}

bool JournalEntry::fits(std::size_t recordLength, std::uint64_t fileLength) const {
  const auto length = static_cast<off_t>(recordLength);
  return written.size() == recordLength && at % length == 0 && at / length < kMaxRecords && formerSize <= fileLength;
}

RollbackJournal::RollbackJournal(const std::filesystem::path& recordPath, const SaveCalls& calls)
    : path_(std::filesystem::path(recordPath).replace_extension(".JNL")), name_(path_.filename().string()),
      calls_(calls) {}

// The journal is made afresh, never opened where it stands: a name that
// leads elsewhere (a link to another file) is not written through.
int RollbackJournal::keep(const JournalEntry& entry) {
  if (int error = remove(); error != 0) return error;
  FileDescriptor fd = openFile(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (!fd) return errno;
  const std::vector<std::uint8_t> bytes = encode(entry);
  if (const Written w = writeAllAt(calls_, fd.get(), 0, bytes); w.error != 0) return w.error;
  if (calls_.fdatasync(fd.get()) != 0) return errno;
  return syncDirectoryOf(path_);
}

// Opened without waiting and not through a link, so that a name made into
// a pipe or a link to a device cannot hold the program up.
JournalFound RollbackJournal::find() const {
  FileDescriptor fd = openFile(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
  if (!fd && errno == ENOENT) return {};
  if (!fd) failWithErrno(name_, "cannot read rollback journal", errno);
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) failWithErrno(name_, "cannot read rollback journal", errno);
  if (!S_ISREG(st.st_mode)) throw ServiceFailure(name_ + ": is not a rollback journal, which homebooks keeps here");
  std::vector<std::uint8_t> bytes(kMostJournalBytes + 1);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = retryOnInterrupt(
        [&] { return ::pread(fd.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done)); });
    if (got < 0) failWithErrno(name_, "cannot read rollback journal", errno);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return {true, decode(bytes)};
}

int RollbackJournal::remove() const {
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT) return errno;
  return 0;
}

}  // namespace hb
