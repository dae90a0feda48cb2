// The commands that keep the books' locks while they read them a window at
// a time: what they write to a file is what they write through a pipe,
// where they read the books whole first, byte for byte on odd books; and a
// reader of their output or their notes that stops reading never keeps a
// save waiting for the lock.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "records/rollback_journal.h"
#include "tests/commands/books_fixture.h"
#include "tests/support/program_run.h"

namespace hb::test {
namespace {

std::string fileText(const std::filesystem::path& file) {
  const std::vector<std::uint8_t> bytes = readBytes(file);
  return {bytes.begin(), bytes.end()};
}

// count months from January 1996, each of amounts of 1, in year when given.
std::vector<StoredMonth> months(const RecordLayout& layout, int count, double year = 0) {
  std::vector<StoredMonth> out;
  for (int n = 0; n < count; ++n)
    out.push_back({year != 0 ? year : 1996.0 + n / 12, std::string(MonthName::fromCode(std::to_string(n % 12 + 1))->word()),
                   std::vector<double>(layout.amounts.size(), 1), double(layout.amounts.size())});
  return out;
}

void appendBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& more) {
  std::vector<std::uint8_t> bytes = readBytes(file);
  bytes.insert(bytes.end(), more.begin(), more.end());
  writeBytes(file, bytes);
}

// A save of April as record 8 killed 20 bytes into its write: the record is
// read as it was before it, the file's length as it was.
void cutOffSave(const std::filesystem::path& dir) {
  writeFixtureBooks(dir);
  const std::filesystem::path income = dir / "INCOME.REC";
  const auto april = recordFileBytes(kIncomeLayout, {{2026, "APRIL", {3200, 0, 0}, 3200}});
  RollbackJournal journal(income, kSystemSaveCalls);
  ASSERT_EQ(journal.keep(journalOfWrite(income, static_cast<off_t>(readBytes(income).size()), april)), 0);
  appendBytes(income, {april.begin(), april.begin() + 20});
}

struct OddBooks {
  const char* name;
  void (*make)(const std::filesystem::path& dir);
};

const OddBooks kOddBooks[] = {
    {"free slots, NaN and no month word", writeFixtureBooks},
    {"a save cut off in its write", cutOffSave},
    {"records past 10000",
     [](const std::filesystem::path& dir) {
       writeFixtureBooks(dir);
       writeBytes(dir / "INCOME.REC", recordFileBytes(kIncomeLayout, months(kIncomeLayout, kMaxRecords + 3)));
     }},
    {"a torn file",
     [](const std::filesystem::path& dir) {
       writeFixtureBooks(dir);
       appendBytes(dir / "EXPENSE.REC", {1, 2, 3});
     }},
    {"a missing file",
     [](const std::filesystem::path& dir) {
       writeFixtureBooks(dir);
       std::filesystem::remove(dir / "EXPENSE.REC");
     }},
};

TEST(HeldBooks, WhatACommandWritesToAFileIsWhatItWritesThroughAPipe) {
  const std::vector<std::vector<std::string>> commands = {
      {"export"}, {"export", "--format", "json"}, {"export", "--format", "journal"}, {"export", "income"},
      {"export", "expense", "--format", "json"}, {"check"}, {"report"}, {"report", "2026", "--compare"}};
  for (const OddBooks& books : kOddBooks) {
    TempDir dir, elsewhere;
    books.make(dir.path());
    for (const std::vector<std::string>& command : commands) {
      SCOPED_TRACE(std::string(books.name) + ": " + testing::PrintToString(command));
      const ProgramRun piped = runHomebooks(command, {.directory = dir.path()});
      const std::filesystem::path out = elsewhere.path() / "out";
      const ProgramRun toFile = runHomebooks(command, {.directory = dir.path(), .outputFile = out});
      EXPECT_EQ(toFile.status, piped.status) << toFile.err;
      EXPECT_EQ(fileText(out), piped.out);
      EXPECT_EQ(toFile.err, piped.err);
    }
  }
}

// Asks done() every 10 ms, for 10 s at most, while the program runs;
// whether it said yes.
template <class Done>
bool askWhileRunning(const ChildProcess& program, Done&& done) {
  for (int tries = 0; tries < 1000 && program.running(); ++tries) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The test's own descriptor of a record file, through which it asks for the
// lock a save takes, without waiting for it.
class SaveLock {
 public:
  explicit SaveLock(const std::filesystem::path& file) : fd_(::open(file.c_str(), O_RDWR | O_CLOEXEC)) {}
  ~SaveLock() { ::close(fd_); }
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;
  // Asks again until the lock is had, or the program has ended.
  bool takeWhile(const ChildProcess& program) {
    return askWhileRunning(program, [this] { return ::flock(fd_, LOCK_EX | LOCK_NB) == 0; });
  }
  void release() { ::flock(fd_, LOCK_UN); }

 private:
  int fd_;
};

// Some 300 KB of CSV, more than a pipe holds.
TEST(HeldBooks, AnExportThroughAPipeNobodyReadsLetsTheLockGo) {
  TempDir dir;
  writeBytes(dir.path() / "INCOME.REC", recordFileBytes(kIncomeLayout, months(kIncomeLayout, kMaxRecords)));
  StartedProgram exporting({"export", "income"}, {.directory = dir.path()});
  ASSERT_EQ(exporting.readLine(std::chrono::seconds(10)), "record,year,month,Salary/wages,Other income,Interest,total\r");
  SaveLock save(dir.path() / "INCOME.REC");
  EXPECT_TRUE(save.takeWhile(exporting));
  EXPECT_TRUE(exporting.running());  // held up by the pipe
  save.release();
  const ProgramRun rest = exporting.wait();
  EXPECT_EQ(rest.status, 0) << rest.err;
  EXPECT_NE(rest.out.find("\r\n10000,2829,APRIL,1.00,1.00,1.00,3.00\r\n# INCOME.REC 570000 bytes fingerprint "),
            std::string::npos);
}

// Each month of a year after next is suspicious and named on standard
// error: some 1.2 MB of notes, more than a pipe holds, while the journal
// goes to a file and so is written under the lock.
TEST(HeldBooks, AnExportWhoseNotesNobodyReadsLetsTheLockGo) {
  TempDir dir, elsewhere;
  writeBytes(dir.path() / "INCOME.REC", recordFileBytes(kIncomeLayout, months(kIncomeLayout, kMaxRecords, 2999)));
  const std::filesystem::path out = elsewhere.path() / "books.journal";
  StartedProgram exporting({"export", "income", "--format", "journal"}, {.directory = dir.path(), .outputFile = out});
  // Once some of the journal is in the file, the export has the lock.
  askWhileRunning(exporting, [&] {
    std::error_code error;
    return std::filesystem::file_size(out, error) > 0 && !error;
  });
  SaveLock save(dir.path() / "INCOME.REC");
  EXPECT_TRUE(save.takeWhile(exporting));
  EXPECT_TRUE(exporting.running());  // held up by standard error
  save.release();
  const ProgramRun rest = exporting.wait();
  EXPECT_EQ(rest.status, 0) << rest.err;
  EXPECT_GT(rest.err.size(), 64u * 1024);
  EXPECT_EQ(fileText(out), runHomebooks({"export", "income", "--format", "journal"}, {.directory = dir.path()}).out);
}

}  // namespace
}  // namespace hb::test
