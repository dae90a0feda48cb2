#include "records/rollback_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <cerrno>

#include "console/posix.h"
#include "console/service_failure.h"
#include "records/record_file.h"

namespace hb {
namespace {

// A journal: a mark, the write's place, the file's former length, the
// counts of the former and the written bytes, the tie (second format
// only), those bytes, and a checksum of all before it, so that a journal
// cut short is known for one. Numbers are little-endian.
constexpr std::uint8_t kFirstMark[8] = {'H', 'B', 'J', 'O', 'U', 'R', 'N', '1'};
constexpr std::uint8_t kTiedMark[8] = {'H', 'B', 'J', 'O', 'U', 'R', 'N', '2'};
constexpr std::size_t kFirstHeadBytes = 8 + 8 + 8 + 4 + 4;
constexpr std::size_t kTieBytes = 8 + 8;
constexpr std::size_t kSumBytes = 8;
// Far more than any record; a journal that counts more is not one.
constexpr std::size_t kMostBytes = 64 * 1024;
constexpr std::size_t kMostJournalBytes = kFirstHeadBytes + kTieBytes + 2 * kMostBytes + kSumBytes;

void putNumber(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t numberAt(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// FNV-1a of 64 bits: enough to tell a whole journal from one cut short,
// and a file from one with other bytes.
constexpr std::uint64_t kSumStart = 0xcbf29ce484222325ULL;
std::uint64_t addToSum(std::uint64_t sum, std::span<const std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) sum = (sum ^ b) * 0x100000001b3ULL;
  return sum;
}

// The checksum of a file's bytes, eight at a time: a save of a full ledger
// sums megabytes, where byte-wise FNV-1a costs milliseconds. Read
// little-endian, so that it is the same number on every machine.
std::uint64_t addToFileSum(std::uint64_t sum, std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&word, bytes.data() + i, sizeof word);
    } else {
      for (int k = 7; k >= 0; --k) word = (word << 8) | bytes[i + static_cast<std::size_t>(k)];
    }
    sum = (sum ^ word) * 0x100000001b3ULL;
    sum ^= sum >> 29;
  }
  return addToSum(sum, bytes.subspan(i));
}

// How many of the bytes written from at lay within the former length.
std::size_t formerCount(off_t at, std::uint64_t formerSize, std::size_t written) {
  const auto start = static_cast<std::uint64_t>(at);
  return start < formerSize ? static_cast<std::size_t>(std::min<std::uint64_t>(written, formerSize - start)) : 0;
}

std::vector<std::uint8_t> encode(const JournalEntry& entry) {
  const std::uint8_t* mark = entry.tie ? kTiedMark : kFirstMark;
  std::vector<std::uint8_t> out(mark, mark + 8);
  putNumber(out, static_cast<std::uint64_t>(entry.at), 8);
  putNumber(out, entry.formerSize, 8);
  putNumber(out, entry.former.size(), 4);
  putNumber(out, entry.written.size(), 4);
  if (entry.tie) {
    putNumber(out, entry.tie->inode, 8);
    putNumber(out, entry.tie->restSum, 8);
  }
  out.insert(out.end(), entry.former.begin(), entry.former.end());
  out.insert(out.end(), entry.written.begin(), entry.written.end());
  putNumber(out, addToSum(kSumStart, out), 8);
  return out;
}

std::optional<JournalEntry> decode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kFirstHeadBytes + kSumBytes) return std::nullopt;
  const bool tied = std::equal(std::begin(kTiedMark), std::end(kTiedMark), bytes.begin());
  if (!tied && !std::equal(std::begin(kFirstMark), std::end(kFirstMark), bytes.begin())) return std::nullopt;
  const std::size_t head = kFirstHeadBytes + (tied ? kTieBytes : 0);
  const std::size_t former = numberAt(bytes, 24, 4);
  const std::size_t written = numberAt(bytes, 28, 4);
  if (written == 0 || former > kMostBytes || written > kMostBytes ||
      bytes.size() != head + former + written + kSumBytes)
    return std::nullopt;
  const auto body = bytes.first(bytes.size() - kSumBytes);
  if (numberAt(bytes, body.size(), 8) != addToSum(kSumStart, body)) return std::nullopt;
  JournalEntry entry;
  entry.at = static_cast<off_t>(numberAt(bytes, 8, 8));
  entry.formerSize = numberAt(bytes, 16, 8);
  if (entry.at < 0 || former != formerCount(entry.at, entry.formerSize, written)) return std::nullopt;
  if (tied) entry.tie = FileTie{numberAt(bytes, kFirstHeadBytes, 8), numberAt(bytes, kFirstHeadBytes + 8, 8)};
  const auto formerBytes = bytes.subspan(head, former);
  const auto writtenBytes = bytes.subspan(head + former, written);
  entry.former.assign(formerBytes.begin(), formerBytes.end());
  entry.written.assign(writtenBytes.begin(), writtenBytes.end());
  return entry;
}

// Bytes from at into out, up to the end of the file; how many it gave.
std::size_t readAt(int fd, off_t at, std::span<std::uint8_t> out, const std::string& name) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = retryOnInterrupt(
        [&] { return ::pread(fd, out.data() + done, out.size() - done, at + static_cast<off_t>(done)); });
    if (got < 0) failWithErrno(name, "cannot read record file", errno);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::uint64_t addRangeToSum(std::uint64_t sum, int fd, std::uint64_t from, std::uint64_t to, const std::string& name) {
  std::vector<std::uint8_t> chunk(64 * 1024);
  while (from < to) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), to - from));
    const std::size_t got = readAt(fd, static_cast<off_t>(from), std::span(chunk).first(want), name);
    sum = addToFileSum(sum, std::span(chunk).first(got));
    if (got < want) break;
    from += got;
  }
  return sum;
}

struct FileFacts {
  std::uint64_t length = 0;
  std::uint64_t inode = 0;
};

FileFacts factsOf(int fd, const std::string& name) {
  struct stat st{};
  if (::fstat(fd, &st) != 0) failWithErrno(name, "cannot read record file size", errno);
  return {static_cast<std::uint64_t>(st.st_size), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

JournalEntry JournalEntry::forWrite(off_t at, std::uint64_t formerSize, std::span<const std::uint8_t> formerRecord,
                                    std::span<const std::uint8_t> bytes, std::optional<FileTie> tie) {
  const auto former = formerRecord.first(formerCount(at, formerSize, bytes.size()));
  return {at, formerSize, {former.begin(), former.end()}, {bytes.begin(), bytes.end()}, tie};
}

std::uint64_t restChecksum(int fd, off_t at, std::size_t recordLength, std::uint64_t formerSize,
                           const std::string& name) {
  const auto start = static_cast<std::uint64_t>(at);
  std::uint64_t sum = addRangeToSum(kSumStart, fd, 0, std::min(start, formerSize), name);
  return addRangeToSum(sum, fd, start + recordLength, formerSize, name);
}

FileTie tieOf(int fd, off_t at, std::size_t recordLength, const std::string& name) {
  const FileFacts file = factsOf(fd, name);
  return {file.inode, restChecksum(fd, at, recordLength, file.length, name)};
}

bool holdsAllOf(const JournalEntry& entry, int fd, const std::string& name) {
  std::vector<std::uint8_t> bytes(entry.written.size());
  return readAt(fd, entry.at, bytes, name) == bytes.size() && bytes == entry.written;
}

bool belongsTo(const JournalEntry& entry, int fd, std::size_t recordLength, const std::string& name) {
  const auto length = static_cast<off_t>(recordLength);
  if (entry.written.size() != recordLength || entry.at % length != 0 || entry.at / length >= kMaxRecords)
    return false;
  const FileFacts file = factsOf(fd, name);
  const std::uint64_t end = static_cast<std::uint64_t>(entry.at) + recordLength;
  if (file.length < entry.formerSize || file.length > std::max(entry.formerSize, end)) return false;
  std::vector<std::uint8_t> record(recordLength);
  record.resize(readAt(fd, entry.at, record, name));
  bool allNew = record.size() == recordLength;
  bool allFormer = file.length == entry.formerSize;
  for (std::size_t i = 0; i < record.size(); ++i) {
    const bool isNew = record[i] == entry.written[i];
    const bool isFormer = i < entry.former.size() ? record[i] == entry.former[i] : record[i] == 0;
    if (!isNew && !isFormer) return false;
    allNew = allNew && isNew;
    allFormer = allFormer && isFormer;
  }
  if (!entry.tie) return allNew || allFormer;
  return entry.tie->inode == file.inode &&
         entry.tie->restSum == restChecksum(fd, entry.at, recordLength, entry.formerSize, name);
}

RollbackJournal::RollbackJournal(const std::filesystem::path& recordPath, const SaveCalls& calls)
    : path_(std::filesystem::path(recordPath).replace_extension(".JNL")), name_(path_.filename().string()),
      calls_(calls) {}

// The journal is made afresh, never opened where it stands: a name that
// leads elsewhere (a link to another file) is not written through.
int RollbackJournal::keep(const JournalEntry& entry) {
  if (int error = remove(); error != 0) return error;
  FileDescriptor fd = createNewFile(calls_, path_);
  if (!fd) return errno;
  const std::vector<std::uint8_t> bytes = encode(entry);
  if (const Written w = writeAllAt(calls_, fd.get(), 0, bytes); w.error != 0) return w.error;
  if (calls_.fdatasync(fd.get()) != 0) return errno;
  return syncDirectoryOf(calls_, path_);
}

// Opened without waiting and not through a link, so that a name made into
// a pipe or a link to a device cannot hold the program up.
JournalFound RollbackJournal::find() const {
  FileDescriptor fd = openFile(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
  if (!fd && errno == ENOENT) return {};
  if (!fd) failWithErrno(name_, "cannot read rollback journal", errno);
  const FileRead read = readRegularFile(fd.get(), kMostJournalBytes + 1);
  if (read.error != 0) failWithErrno(name_, "cannot read rollback journal", read.error);
  if (!read.regular) throw ServiceFailure(name_ + ": is not a rollback journal, which homebooks keeps here");
  return {true, decode(read.bytes)};
}

int RollbackJournal::remove() const {
  if (calls_.unlink(path_.c_str()) != 0 && errno != ENOENT) return errno;
  return 0;
}

std::string setAsidePrefix(const std::string& journalName) { return journalName + ".not-this-file-"; }

// Only the holder of the file's exclusive lock sets its journal aside, so
// no other program takes the free name meanwhile.
std::optional<std::string> RollbackJournal::setAside() const {
  for (int n = 1;; ++n) {
    const std::filesystem::path aside = path_.string().substr(0, path_.string().size() - name_.size()) +
                                        setAsidePrefix(name_) + std::to_string(n);
    struct stat st{};
    if (::lstat(aside.c_str(), &st) == 0) continue;
    if (errno != ENOENT) return std::nullopt;
    if (calls_.rename(path_.c_str(), aside.c_str()) != 0) return std::nullopt;
    if (syncDirectoryOf(calls_, path_) != 0) return std::nullopt;
    return aside.filename().string();
  }
}

}  // namespace hb
