// A save whose system calls fail or fall short, injected through the record
// file's table of calls, on a new record and on a rewrite in place: the
// write is undone, the file back to its former bytes and length, and
// reported; an undo that fails in its turn says so and keeps the rollback
// journal, from which the next open of the file undoes the write.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "console/service_failure.h"
#include "records/record_file.h"
#include "tests/support/fixture.h"
#include "tests/support/table_test.h"

namespace hb {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kLength = 57;

// The calls of one kind that fail, counted from 1 over one save, and why.
struct Failing {
  int error = 0;
  std::vector<int> calls;
  bool at(int call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};

// A save of record (2 is written over in place, 3 and on are new) into a
// file of two records, and how its calls go wrong: the record file's,
// counted over the save, and the journal's sync.
struct Save {
  const char* what;
  RecordNumber record;
  off_t sizeLimit;  // past it pwrite stops short, then fails, as under a file size limit; 0: none
  Failing pwrite, fdatasync, ftruncate;
  int journalSyncError = 0;
};

// What the save reported (nothing when it was saved), the file after it,
// whether its journal stayed, and the file once it is opened again.
struct Outcome {
  std::string report;
  Bytes file;
  bool journalKept = false;
  Bytes reopened;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

void PrintTo(const Save& save, std::ostream* out) { *out << save.what; }
void PrintTo(const Bytes& bytes, std::ostream* out) { *out << bytes.size() << " bytes " << ::testing::PrintToString(bytes); }
void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << '"' << outcome.report << "\", ";
  PrintTo(outcome.file, out);
  *out << (outcome.journalKept ? ", journal kept, reopened " : ", no journal, reopened ");
  PrintTo(outcome.reopened, out);
}

// The save under test, which the injected calls follow, the record file's
// inode, and the counts of its calls.
const Save* gSave = nullptr;
ino_t gRecordFile = 0;
int gPwrites = 0;
int gSyncs = 0;
int gTruncates = 0;

int fail(const Failing& failing) {
  errno = failing.error;
  return -1;
}

bool onRecordFile(int fd) {
  struct stat st{};
  return ::fstat(fd, &st) == 0 && st.st_ino == gRecordFile;
}

ssize_t injectedPwrite(int fd, const void* bytes, std::size_t count, off_t at) {
  if (!onRecordFile(fd)) return kSystemSaveCalls.pwrite(fd, bytes, count, at);
  if (gSave->pwrite.at(++gPwrites)) return fail(gSave->pwrite);
  if (const off_t limit = gSave->sizeLimit; limit > 0) {
    if (at >= limit) return fail({EFBIG, {}});
    count = std::min(count, static_cast<std::size_t>(limit - at));
  }
  return kSystemSaveCalls.pwrite(fd, bytes, count, at);
}

int injectedFdatasync(int fd) {
  if (!onRecordFile(fd)) return gSave->journalSyncError != 0 ? fail({gSave->journalSyncError, {}}) : kSystemSaveCalls.fdatasync(fd);
  return gSave->fdatasync.at(++gSyncs) ? fail(gSave->fdatasync) : kSystemSaveCalls.fdatasync(fd);
}

int injectedFtruncate(int fd, off_t length) {
  return gSave->ftruncate.at(++gTruncates) ? fail(gSave->ftruncate) : kSystemSaveCalls.ftruncate(fd, length);
}

constexpr SaveCalls kInjectedCalls{injectedPwrite, injectedFdatasync, injectedFtruncate, ::rename};

Bytes repeated(char c, std::size_t n) { return Bytes(n, static_cast<std::uint8_t>(c)); }

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Records 1 and 2 of the file before the save, and the record it writes.
const Bytes kFirst = repeated('A', kLength);
const Bytes kSecond = repeated('B', kLength);
const Bytes kFormer = concat({kFirst, kSecond});
const Bytes kNew = repeated('N', kLength);

Outcome save(const Save& save) {
  test::TempDir dir;
  const auto path = dir.path() / "INCOME.REC";
  test::writeBytes(path, kFormer);
  struct stat st{};
  ::stat(path.c_str(), &st);
  gRecordFile = st.st_ino;
  Outcome outcome;
  {
    RecordFile file(path, kLength, nullptr, kInjectedCalls);
    RecordBuffer buffer(kLength);
    std::copy(kNew.begin(), kNew.end(), buffer.bytes().begin());
    gSave = &save;
    gPwrites = gSyncs = gTruncates = 0;
    try {
      file.write(save.record, buffer);
    } catch (const ServiceFailure& failure) {
      outcome.report = failure.what();
    }
    outcome.file = test::readBytes(path);
    outcome.journalKept = std::filesystem::exists(dir.path() / "INCOME.JNL");
  }
  RecordFile reopened(path, kLength);
  outcome.reopened = test::readBytes(path);
  return outcome;
}

TEST(RecordFaults, AFailedSaveIsUndoneAndAFailedUndoIsReportedAndUndoneAtTheNextOpen) {
  const std::string tooLarge2 = "INCOME.REC: cannot write record 2: File too large";
  const std::string tooLarge3 = "INCOME.REC: cannot write record 3: File too large";
  const std::string notOnDisk2 = "INCOME.REC: cannot write record 2 to disk: Input/output error";
  const std::string notOnDisk3 = "INCOME.REC: cannot write record 3 to disk: Input/output error";
  const std::string notRestored = "; cannot restore the file: Input/output error; record ";
  const off_t twoRecords = 2 * kLength;
  const off_t intoRecord2 = kLength + 20;
  const Failing once{EIO, {1}};
  const Failing twice{EIO, {1, 2}};
  const std::string journalNotOnDisk = "INCOME.JNL: cannot write rollback journal for record 3: Input/output error";
  const Bytes withNew = concat({kFormer, kNew});
  test::expectResultMatches<Save, Outcome>(
      {
          {{"a new record cut short by the limit", 3, twoRecords + 20, {}, {}, {}}, {tooLarge3, kFormer, false, kFormer}},
          {{"a new record wholly past the limit, nothing to undo", 3, twoRecords, {}, twice, twice},
           {tooLarge3, kFormer, false, kFormer}},
          {{"a rewrite across the limit, undone within it", 2, intoRecord2, {}, {}, {}},
           {tooLarge2, kFormer, false, kFormer}},
          {{"a new record out of space", 3, 0, {ENOSPC, {1}}, {}, {}},
           {"INCOME.REC: cannot write record 3: No space left on device", kFormer, false, kFormer}},
          {{"a new record the disk does not take", 3, 0, {}, once, {}}, {notOnDisk3, kFormer, false, kFormer}},
          {{"a new record past a hole the disk does not take", 5, 0, {}, once, {}},
           {"INCOME.REC: cannot write record 5 to disk: Input/output error", kFormer, false, kFormer}},
          {{"a rewrite the disk does not take, undone with no cut", 2, 0, {}, once, twice},
           {notOnDisk2, kFormer, false, kFormer}},
          {{"a new record cut short whose undo cannot cut the file back", 3, twoRecords + 20, {}, {}, once},
           {tooLarge3 + notRestored + "3 may be damaged", concat({kFormer, repeated('N', 20)}), true, kFormer}},
          {{"a new record whose undo does not reach the disk", 3, 0, {}, twice, {}},
           {notOnDisk3 + notRestored + "3 may be damaged", kFormer, true, kFormer}},
          {{"a rewrite cut short whose undo cannot write", 2, intoRecord2, {EIO, {3}}, {}, {}},
           {tooLarge2 + notRestored + "2 may be damaged",
            concat({kFirst, repeated('N', 20), repeated('B', kLength - 20)}), true, kFormer}},
          {{"a rewrite whose undo does not reach the disk", 2, 0, {}, twice, {}},
           {notOnDisk2 + notRestored + "2 may be damaged", kFormer, true, kFormer}},
          {{"a new record whose write a signal interrupts", 3, 0, {EINTR, {1}}, {}, {}}, {"", withNew, false, withNew}},
          {{"a new record whose journal the disk does not take", 3, 0, {}, {}, {}, EIO},
           {journalNotOnDisk, kFormer, false, kFormer}},
      },
      save);
}

}  // namespace
}  // namespace hb
