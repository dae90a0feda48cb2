// Passes over a ledger that read many records a system call: they see the
// same records as reads one by one, and every pass sees the file as it
// stands when it runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/ledger_file.h"
#include "expense/expense_ledger.h"
#include "income/income_ledger.h"
#include "tests/support/fixture.h"

namespace hb {
namespace {

using test::readBytes;

// More records than one chunk of either ledger holds, fewer than 10000, so
// that passes cross chunks and run past the end of the file.
constexpr RecordNumber kRecords = 3000;

// Record n: a year of its own, a month, every amount and the total n.
void writeRecords(const std::filesystem::path& dir, const RecordLayout& layout) {
  const char* const months[] = {"JANUARY", "MAY", "SEPTEMBER"};
  std::vector<std::uint8_t> bytes;
  RecordBuffer record(layout.length);
  for (RecordNumber n = 1; n <= kRecords; ++n) {
    // Years run from 1900 to 1996 and repeat every 97 records, so the total n is what tells two
    // such records apart. Record 10 gets 1910, MAY and 10 in every amount.
    record.setNumber(layout.year, static_cast<float>(1900 + n % 97));
    record.setText(layout.month, months[n % 3]);
    for (Field amount : layout.amounts) record.setNumber(amount, n);
    record.setNumber(layout.total, n);
    bytes.insert(bytes.end(), record.bytes().begin(), record.bytes().end());
  }
  test::writeBytes(dir / layout.fileName, bytes);
}

// The values of one record, copied out so that they stay as they were when the file reads another.
// The comparison is exact, which suits values decoded from the same stored bytes.
struct Seen {
  double year;
  std::string month;
  std::vector<double> amounts;
  double total;
  friend bool operator==(const Seen&, const Seen&) = default;
};

Seen seen(const LedgerFile& file) {
  Seen s{file.year(), std::string(file.month().text()), {}, file.total()};
  for (std::size_t k = 0; k < file.layout().amounts.size(); ++k) s.amounts.push_back(file.amount(k));
  return s;
}

// Both ends are included and the direction follows from them: steps(1399, 900) counts down. The
// end is tested after the push, so equal ends give one number.
std::vector<RecordNumber> steps(RecordNumber from, RecordNumber to) {
  std::vector<RecordNumber> out;
  for (RecordNumber n = from;; n = static_cast<RecordNumber>(n + (to >= from ? 1 : -1))) {
    out.push_back(n);
    if (n == to) return out;
  }
}

std::vector<RecordNumber> concat(std::initializer_list<std::vector<RecordNumber>> parts) {
  std::vector<RecordNumber> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Every test gets a new fixture and so a fresh directory of 3000 records; the tests that write
// cannot disturb the others. The directory is a member, made before the constructor's body fills
// it.
class LedgerReadRun : public ::testing::TestWithParam<const RecordLayout*> {
 protected:
  LedgerReadRun() { writeRecords(dir.path(), layout()); }
  const RecordLayout& layout() const { return *GetParam(); }

  test::TempDir dir;
};

TEST_P(LedgerReadRun, SeesTheRecordsThatReadsOneByOneSee) {
  const struct {
    const char* what;
    std::vector<RecordNumber> order;
  } passes[] = {
      {"up from record 1 past the end of the file", steps(1, kRecords + 5)},
      {"down from the last record to record 1", steps(kRecords, 1)},
      {"up, turning down inside a chunk", concat({steps(1100, 1400), steps(1399, 900)})},
      {"outside the ledger at both ends", {0, 1, -1, 10000, 10001, 9999, kRecords}},
      {"jumps across the file", {2999, 5, 1500, 1499, 3000, 1}},
  };
  // Only the first file gets a run; the second, on the same bytes, is the yardstick. Numbers
  // outside the ledger are compared too, so both must be left showing the same values after them.
  LedgerFile byRun(dir.path(), layout());
  LedgerFile oneByOne(dir.path(), layout());
  for (const auto& pass : passes) {
    LedgerFile::ReadRun run(byRun);
    for (RecordNumber n : pass.order) {
      byRun.read(n);
      oneByOne.read(n);
      ASSERT_EQ(seen(byRun), seen(oneByOne)) << pass.what << ", record " << n;
    }
  }
}

TEST_P(LedgerReadRun, EveryPassReadsTheFileAsItStands) {
  LedgerFile file(dir.path(), layout());
  LedgerFile other(dir.path(), layout());  // another program writing meanwhile
  auto changeYear = [&](RecordNumber n, float year) {
    other.read(n);
    Seen s = seen(other);
    // The whole entry is set, so month, amounts and total go back as read and only the year
    // differs. The narrowing to float loses nothing, as whole numbers up to 3000 are exact.
    other.set(MonthEntry{year, MonthName::stored(s.month), std::vector<float>(s.amounts.begin(), s.amounts.end()),
                         static_cast<float>(s.total)});
    other.write(n);
  };
  {
    LedgerFile::ReadRun run(file);
    file.read(10);
  }
  // Record 10 held 1910 when the first pass read it; a pass that reused those bytes would still
  // show that year.
  changeYear(10, 1990);
  {
    LedgerFile::ReadRun run(file);
    file.read(10);
    EXPECT_EQ(file.year(), 1990) << "a new pass";
    // Record 11 follows the one this run has just read, so its old year, 1911, may already be in
    // the chunk when the other file changes it.
    changeYear(11, 1991);
    run.restart();
    file.read(11);
    EXPECT_EQ(file.year(), 1991) << "after a restart";
  }
}

TEST_P(LedgerReadRun, KeepsTheRecordReadLastWhenItEnds) {
  LedgerFile file(dir.path(), layout());
  {
    LedgerFile::ReadRun run(file);
    file.read(7);
  }
  EXPECT_EQ(file.total(), 7);
  // Nothing is set before this write, so it puts record 7 as held in memory just past the last
  // record.
  file.write(kRecords + 1);
  const auto bytes = readBytes(dir.path() / layout().fileName);
  const auto record = [&](RecordNumber n) {
    // Records count from 1: record 7 starts 6 lengths into the file. Comparing whole records also
    // covers bytes that the decoded fields would not show.
    const auto at = bytes.begin() + static_cast<std::ptrdiff_t>((n - 1) * layout().length);
    return std::vector<std::uint8_t>(at, at + static_cast<std::ptrdiff_t>(layout().length));
  };
  EXPECT_EQ(record(kRecords + 1), record(7));
}

std::string ledgerName(const ::testing::TestParamInfo<const RecordLayout*>& param) {
  const std::string_view file = param.param->fileName;
  // The name is cut at the dot, INCOME.REC giving INCOME, because a test name may hold only
  // letters, digits and underscores.
  return std::string(file.substr(0, file.find('.')));
}

INSTANTIATE_TEST_SUITE_P(BothLedgers, LedgerReadRun,
                         ::testing::Values(&kIncomeLayout, &kExpenseLayout), ledgerName);

}  // namespace
}  // namespace hb
