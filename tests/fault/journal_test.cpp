// A rollback journal beside a file it was not written for: a correction
// cut off after its record's write, and then the file put back from its
// backup by hand, made again by hand, or the two copied to another machine
// as a file-sync engine copies them. The program and check leave every
// byte of the file as it is and set the journal aside; a journal of the
// file's own is still settled, and in books that cannot be written waits.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "forms/books_in_use.h"
#include "forms/cells.h"
#include "records/ledger_layouts.h"
#include "records/record_file.h"
#include "tests/support/program_run.h"
#include "tests/fault/driver_process.h"
#include "tests/fault/scripts.h"
#include "tests/support/fixture.h"

namespace hb {
namespace {

namespace fs = std::filesystem;
using namespace test::script;
using Bytes = std::vector<std::uint8_t>;

constexpr int kKilled = 9;

// Months from January of year on, each with amounts of its own.
std::vector<test::StoredMonth> months(int count, double year, double amount) {
  static const char* const kNames[] = {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE",
                                       "JULY", "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
  std::vector<test::StoredMonth> out;
  for (int m = 0; m < count; ++m)
    out.push_back({year, kNames[m % 12], {amount + m, 1, 0}, static_cast<double>(static_cast<float>(amount + m + 1))});
  return out;
}

// The write of a correction ends the process: after the record's own
// write when the record is whole, else half way through it.
bool gWhole = true;
int gWrites = 0;
int gSyncs = 0;

ssize_t killedPwrite(int fd, const void* bytes, std::size_t count, off_t at) {
  if (++gWrites < 2 || gWhole) return ::pwrite(fd, bytes, count, at);
  (void)::pwrite(fd, bytes, count / 2, at);
  ::_exit(kKilled);
}

int killedFdatasync(int fd) {
  if (++gSyncs == 2) ::_exit(kKilled);
  return ::fdatasync(fd);
}

constexpr SaveCalls kKilledCalls{killedPwrite, killedFdatasync, ::ftruncate, ::rename};

// A correction of record n of INCOME.REC in dir, killed in its write: it
// leaves INCOME.JNL.
void killCorrection(const fs::path& dir, RecordNumber n, bool whole) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    gWhole = whole;
    RecordFile file(dir / "INCOME.REC", kIncomeLayout.length, nullptr, kKilledCalls);
    RecordBuffer record(kIncomeLayout.length);
    file.read(n, record);
    record.setNumber(kIncomeLayout.amounts[0], 999);
    record.setNumber(kIncomeLayout.total, 1000);
    file.lock();
    file.write(n, record);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kKilled) << "the correction was not killed";
  ASSERT_TRUE(fs::exists(dir / "INCOME.JNL"));
}

std::uint64_t inodeOf(const fs::path& file) {
  struct stat st{};
  return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

class Books : public ::testing::Test {
 protected:
  Books() { test::writeLabelledScreens(dir_.path()); }
  fs::path file(const std::string& name) const { return dir_.path() / name; }
  void writeIncome(const std::vector<test::StoredMonth>& m) const {
    test::writeBytes(file("INCOME.REC"), test::recordFileBytes(kIncomeLayout, m));
  }
  test::ProgramRun homebooks(const std::vector<std::string>& arguments, const fs::path& in) const {
    return test::runHomebooks(arguments, {.directory = in});
  }

  test::TempDir dir_;
};

// Ten months; an import of five, the ten kept as its backup; a correction
// killed after its record's write; then the backup copied back as the
// README says, into the same inode. The journal is of the five-month file.
TEST_F(Books, ABackupCopiedBackOverACorrectionsJournalKeepsEveryByte) {
  writeIncome(months(10, 2026, 100));
  std::string csv = "record,year,month,Salary/wages,Other income,Interest,total\r\n";
  for (const char* month : {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY"})
    csv += std::string(",2026,") + month + ",1,2,3,6\r\n";
  test::writeBytes(file("five.csv"), Bytes(csv.begin(), csv.end()));
  const test::ProgramRun imported = homebooks({"import", "income", "five.csv"}, dir_.path());
  ASSERT_EQ(imported.status, 0) << imported.err;
  fs::path backup;
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    if (entry.path().filename().string().starts_with("INCOME-")) backup = entry.path();
  ASSERT_FALSE(backup.empty());
  ASSERT_EQ(fs::file_size(file("INCOME.REC")), 5 * kIncomeLayout.length);
  killCorrection(dir_.path(), 2, true);
  const std::uint64_t inode = inodeOf(file("INCOME.REC"));
  ASSERT_EQ(std::system(("cp " + backup.string() + " " + file("INCOME.REC").string()).c_str()), 0);
  ASSERT_EQ(inodeOf(file("INCOME.REC")), inode) << "cp made a new file: the case is not the one it stands for";
  const Bytes restored = test::readBytes(file("INCOME.REC"));
  ASSERT_EQ(restored.size(), 570u);

  const test::ProgramRun check = homebooks({"check"}, dir_.path());
  EXPECT_NE(check.out.find("INCOME.JNL was not written for this INCOME.REC"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("INCOME.REC (10 records)"), std::string::npos) << check.out;
  EXPECT_EQ(check.out.find("a save was cut off"), std::string::npos) << check.out;
  EXPECT_EQ(test::readBytes(file("INCOME.REC")), restored);

  const auto started = test::runDriver(dir_.path(), toLookup(kIncome, 2026));
  EXPECT_EQ(started.status, 0) << started.errors;
  EXPECT_EQ(test::readBytes(file("INCOME.REC")), restored);
  EXPECT_FALSE(fs::exists(file("INCOME.JNL")));
  EXPECT_TRUE(fs::exists(file("INCOME.JNL.not-this-file-1")));
  const test::ProgramRun after = homebooks({"check"}, dir_.path());
  EXPECT_NE(after.out.find("INCOME.JNL.not-this-file-1: a journal set aside, written for another INCOME.REC; "
                           "homebooks never applies it, it can be deleted\n"),
            std::string::npos)
      << after.out;
}

// Each way a file that is not the journal's comes to lie beside it, the
// correction's record half written or whole; the program started in the
// books it leaves.
struct Foreign {
  const char* what;
  bool whole;
  // Makes the file (or the books) the journal meets; the books to start in.
  std::function<fs::path(const fs::path& books, const fs::path& elsewhere)> make;
};

TEST_F(Books, AJournalBesideAFileItWasNotWrittenForIsSetAsideAndTheFileKeepsEveryByte) {
  const Foreign cases[] = {
      {"a file of the same length made by hand", false,
       [](const fs::path& books, const fs::path&) {
         test::writeBytes(books / "INCOME.REC", test::recordFileBytes(kIncomeLayout, months(5, 1999, 7)));
         return books;
       }},
      {"the same months with record 4 changed by hand", true,
       [](const fs::path& books, const fs::path&) {
         auto m = months(5, 2026, 100);
         m[3].amounts[1] = 50;
         test::writeBytes(books / "INCOME.REC", test::recordFileBytes(kIncomeLayout, m));
         return books;
       }},
      {"the file and its journal copied to another machine", false,
       [](const fs::path& books, const fs::path& elsewhere) {
         test::writeLabelledScreens(elsewhere);
         for (const char* name : {"INCOME.REC", "INCOME.JNL"}) fs::copy_file(books / name, elsewhere / name);
         return elsewhere;
       }},
  };
  for (const Foreign& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir elsewhere;
    for (const char* name : {"INCOME.JNL", "INCOME.JNL.not-this-file-1"}) fs::remove(file(name));
    writeIncome(months(5, 2026, 100));
    killCorrection(dir_.path(), 2, c.whole);
    const fs::path books = c.make(dir_.path(), elsewhere.path());
    const Bytes before = test::readBytes(books / "INCOME.REC");

    const test::ProgramRun check = homebooks({"check"}, books);
    EXPECT_NE(check.out.find("INCOME.JNL was not written for this INCOME.REC"), std::string::npos) << check.out;
    const auto started = test::runDriver(books, toLookup(kIncome, 2026) + "A2222|");
    EXPECT_EQ(started.status, 0) << started.errors;
    EXPECT_EQ(test::readBytes(books / "INCOME.REC"), before);
    EXPECT_FALSE(fs::exists(books / "INCOME.JNL"));
    EXPECT_TRUE(fs::exists(books / "INCOME.JNL.not-this-file-1"));
  }
}

// A journal that the program wrote before journals were tied to their
// file is taken only where settling it changes no byte.
TEST_F(Books, AnUntiedJournalIsSettledOnlyWhereThatChangesNothing) {
  struct Case {
    const char* what;
    std::size_t writtenBytes;  // of the record's 57, put in the file
    bool settled;
  };
  const Bytes record2 = test::recordFileBytes(kIncomeLayout, months(1, 2030, 5));
  for (const Case& c : {Case{"the record whole", record2.size(), true}, Case{"the record half written", 20, false}}) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"INCOME.JNL", "INCOME.JNL.not-this-file-1"}) fs::remove(file(name));
    Bytes bytes = test::recordFileBytes(kIncomeLayout, months(3, 2026, 100));
    const auto at = static_cast<off_t>(kIncomeLayout.length);
    const Bytes former(bytes.begin() + at, bytes.end());
    ASSERT_EQ(RollbackJournal(file("INCOME.REC"), kSystemSaveCalls)
                  .keep(JournalEntry::forWrite(at, bytes.size(), former, record2, std::nullopt)),
              0);
    std::copy_n(record2.begin(), c.writtenBytes, bytes.begin() + at);
    test::writeBytes(file("INCOME.REC"), bytes);

    const auto started = test::runDriver(dir_.path(), toLookup(kIncome, 2026));
    EXPECT_EQ(started.status, 0) << started.errors;
    EXPECT_EQ(test::readBytes(file("INCOME.REC")), bytes);
    EXPECT_FALSE(fs::exists(file("INCOME.JNL")));
    EXPECT_EQ(fs::exists(file("INCOME.JNL.not-this-file-1")), !c.settled);
  }
}

// The books mounted read-only at a directory of their own, for as long as
// this lives; none where this process may not mount.
class ReadOnlyMount {
 public:
  explicit ReadOnlyMount(const fs::path& books) {
    if (::mount(books.c_str(), at_.path().c_str(), nullptr, MS_BIND, nullptr) != 0) return;
    mounted_ = true;
    if (::mount(nullptr, at_.path().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0) readOnly_ = true;
  }
  ~ReadOnlyMount() {
    if (mounted_) ::umount2(at_.path().c_str(), MNT_DETACH);
  }
  bool readOnly() const { return readOnly_; }
  fs::path path() const { return at_.path(); }

 private:
  test::TempDir at_;
  bool mounted_ = false;
  bool readOnly_ = false;
};

// Books on a read-only file system: the look-up reads them, a correction is
// refused as an unwritable file is, and a journal of a save cut off there
// waits, the record read as it was before the save.
TEST_F(Books, BooksOnAReadOnlyFileSystemAreLookedUpAndACorrectionIsRefused) {
  writeIncome(months(3, 2026, 100));
  const Bytes asBefore = test::readBytes(file("INCOME.REC"));
  killCorrection(dir_.path(), 2, false);
  const Bytes cutOff = test::readBytes(file("INCOME.REC"));
  const Bytes journal = test::readBytes(file("INCOME.JNL"));
  ReadOnlyMount mount(dir_.path());
  if (!mount.readOnly()) GTEST_SKIP() << "cannot mount the books read-only here";

  const auto corrected = test::runDriver(mount.path(), toLookup(kIncome, 2026) + "!" + correction({"1", "2", "3"}) + "S");
  EXPECT_EQ(corrected.status, 2);
  EXPECT_EQ(corrected.errors, "homebooks: INCOME.REC: cannot open record file: Read-only file system\n");
  EXPECT_EQ(corrected.lines, std::vector<std::string>{"saved"}) << "the look-up did not show the record";
  const test::ProgramRun check = homebooks({"check"}, mount.path());
  EXPECT_TRUE(check.out.starts_with("INCOME.REC record 2: a save was cut off in its write: read as it was before it; "
                                    "INCOME.JNL waits for a writable file\n"))
      << check.out;
  const test::ProgramRun exported = homebooks({"export", "income"}, mount.path());
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out.find("999"), std::string::npos) << exported.out;
  EXPECT_EQ(test::readBytes(file("INCOME.REC")), cutOff);
  EXPECT_EQ(test::readBytes(file("INCOME.JNL")), journal);

  // The look-up on the full-screen console: the journal waits, and the
  // record reads as it was before the cut-off save.
  HeadlessBackend keys;
  Console console(keys);
  BooksInUse booksInUse(console);
  LedgerFile ledger(mount.path(), kIncomeLayout, &booksInUse);
  ledger.read(2);
  EXPECT_EQ(Bytes(ledger.bytes().begin(), ledger.bytes().end()),
            Bytes(asBefore.begin() + kIncomeLayout.length, asBefore.begin() + 2 * kIncomeLayout.length));
  ASSERT_EQ(keys.waitedOn().size(), 1u);
  EXPECT_EQ(textAt(keys.waitedOn()[0], kMessageLine.at, kMessageLine.width),
            "  INCOME.JNL WAITS FOR A WRITABLE INCOME.REC         ");
}

// On the full-screen console the journal set aside is said on the message line.
class MessageLine : public test::ProgramTest {};

TEST_F(MessageLine, SaysAJournalNotOfTheFileIsSetAside) {
  writeIncome(months(3, 2026, 100));
  killCorrection(dir_.path(), 2, true);
  writeIncome(months(3, 1990, 1));
  BooksInUse booksInUse(console);
  services.lockWait = &booksInUse;
  typeLookup(kIncome, "1990");
  runProgram();
  const auto said = flashed(kMessageLine.at, kMessageLine.width);
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said[0], "  INCOME.JNL IS NOT THIS FILE'S JOURNAL: SET ASIDE   ");
  EXPECT_TRUE(fs::exists(file("INCOME.JNL.not-this-file-1")));
}

}  // namespace
}  // namespace hb
