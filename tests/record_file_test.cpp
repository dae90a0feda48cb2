// Record files on disk: the byte layout of both ledgers, growth, reads past
// the end, free slots, and the bound of 10000 records.
#include <gtest/gtest.h>

#include <array>

#include "records/ledger_file.h"
#include "records/record_file.h"
#include "console/service_failure.h"
#include "expense/expense_ledger.h"
#include "income/income_ledger.h"
#include "tests/support/fixture.h"

namespace hb {
namespace {

using test::numberBytes;
using test::readBytes;

std::vector<std::uint8_t> textBytes(std::string_view s) { return {s.begin(), s.end()}; }

// Joins the parts in the order given, so an expected record is written field by field as it lies
// on disk.
std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(EightBytes, AreBinary64LittleEndian) {
  auto eightBytes = [](double value) {
    std::array<std::uint8_t, 8> out{};
    toEightBytes(value, out);
    return out;
  };
  // 1997 is 0x409F340000000000 as a binary64, here with its lowest byte first.
  EXPECT_EQ(eightBytes(1997), (std::array<std::uint8_t, 8>{0, 0, 0, 0, 0, 0x34, 0x9F, 0x40}));
  // 12.34 is stored as the single nearest to it, widened exactly.
  EXPECT_EQ(eightBytes(static_cast<double>(12.34f)),
            (std::array<std::uint8_t, 8>{0, 0, 0, 0x80, 0x14, 0xAE, 0x28, 0x40}));
  std::uint8_t bytes[8] = {0, 0, 0, 0, 0, 0x2C, 0x9F, 0x40};
  EXPECT_EQ(fromEightBytes(std::span<const std::uint8_t, 8>(bytes)), 1995.0);
}

// A field is given as its offset and length: {2, 9} covers bytes 2 to 10, so byte 11 is the first
// one outside it.
TEST(RecordBuffer, SetsFieldsFromTheLeftWithBlankFill) {
  RecordBuffer buffer(20);
  buffer.setText({2, 9}, "MAY");
  EXPECT_EQ(buffer.text({2, 9}), "MAY      ");
  // Ten characters go into a field of nine: the X is dropped.
  buffer.setText({2, 9}, "SEPTEMBERX");
  EXPECT_EQ(buffer.text({2, 9}), "SEPTEMBER");
  EXPECT_EQ(buffer.bytes()[11], 0);  // nothing written past the field
  // The number takes bytes 10 to 17, and the two left over in its field of ten are blanks.
  buffer.setNumber({10, 10}, 12.34f);
  EXPECT_EQ(buffer.number({10, 10}), static_cast<double>(12.34f));
  EXPECT_EQ(buffer.bytes()[18], ' ');
  EXPECT_EQ(buffer.bytes()[19], ' ');
}

class RecordFileTest : public ::testing::Test {
 protected:
  // gtest builds the fixture anew for each test, so no test sees the record files of another.
  test::TempDir dir;
  std::filesystem::path path(const char* name) { return dir.path() / name; }
};

TEST_F(RecordFileTest, MissingFileIsCreatedEmptyAndReadsZerosPastTheEnd) {
  RecordFile file(path("X.REC"), 57);
  EXPECT_TRUE(std::filesystem::exists(path("X.REC")));
  EXPECT_EQ(file.size(), 0u);
  RecordBuffer buffer(57);
  // Junk goes in first, so the zeros checked below must come from the read and not from a fresh
  // buffer.
  buffer.setText({0, 57}, "junk");
  file.read(3, buffer);
  for (auto b : buffer.bytes()) EXPECT_EQ(b, 0);
}

TEST_F(RecordFileTest, WriteExtendsTheFileAndRewritesInPlace) {
  RecordFile file(path("X.REC"), 57);
  RecordBuffer buffer(57);
  buffer.setText({0, 57}, "first");
  // Records count from 1: record 2 of 57 bytes lies at 57 to 113, which makes an empty file 114
  // bytes long at once.
  file.write(2, buffer);
  EXPECT_EQ(file.size(), 114u);
  buffer.setText({0, 57}, "second");
  file.write(2, buffer);
  EXPECT_EQ(file.size(), 114u);
  RecordBuffer back(57);
  file.read(2, back);
  EXPECT_EQ(back.text({0, 6}), "second");
  file.read(1, back);
  EXPECT_EQ(back.bytes()[0], 0);  // the hole before record 2 reads as zeros
}

TEST_F(RecordFileTest, OpenFailureNamesTheFileAndTheReason) {
  // A directory in the file's place makes the open fail even for root, whom missing permissions
  // would not stop.
  std::filesystem::create_directory(path("INCOME.REC"));
  try {
    RecordFile file(path("INCOME.REC"), 57);
    FAIL() << "opened a directory";
  } catch (const ServiceFailure& failure) {
    EXPECT_STREQ(failure.what(), "INCOME.REC: cannot open record file: Is a directory");
  }
}

TEST_F(RecordFileTest, IncomeMonthOfJanuary1995IsByteExact) {
  LedgerFile ledger(dir.path(), kIncomeLayout);
  ASSERT_EQ(ledger.add({1995, *MonthName::fromCode("1"), {100.5f, 0.0f, 250.0f}, 350.5f}), RecordNumber{1});
  // The year is a bare eight bytes, the month name nine, and each of the three amounts and the
  // total ten with their two blanks: 8 + 9 + 4 * 10 = 57.
  auto expected = concat({numberBytes(1995, false), textBytes("JANUARY  "), numberBytes(100.5, true),
                          numberBytes(0, true), numberBytes(250, true), numberBytes(350.5, true)});
  ASSERT_EQ(expected.size(), 57u);
  EXPECT_EQ(readBytes(path("INCOME.REC")), expected);
  // The total is spelled out byte by byte, so the layout does not rest on the helper numberBytes
  // alone: 350.5 is 0x4075E80000000000, then two blanks.
  EXPECT_EQ(concat({numberBytes(350.5, true)}), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0xE8, 0x75, 0x40, 0x20, 0x20}));
}

TEST_F(RecordFileTest, ExpenseMonthPutsTheMoneyFirstAndTheYearLast) {
  LedgerFile ledger(dir.path(), kExpenseLayout);
  // Seventeen amounts and the total make 18 fields of ten bytes; with nine for the month and eight
  // for the year the record is 197 long.
  std::vector<float> amounts(17, 0.0f);
  amounts[0] = 12.34f;
  amounts[16] = -5;
  ledger.add({1997, *MonthName::fromWord("MAY"), amounts, 7.34f});
  auto bytes = readBytes(path("EXPENSE.REC"));
  ASSERT_EQ(bytes.size(), 197u);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 10), numberBytes(12.34f, true));
  // Amount 16, the last, starts at 16 * 10 = 160, and the total follows it at 170.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 160, bytes.begin() + 170), numberBytes(-5, true));
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 170, bytes.begin() + 180), numberBytes(7.34f, true));
  EXPECT_EQ(std::string(bytes.begin() + 180, bytes.begin() + 189), "MAY      ");
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 189, bytes.end()), numberBytes(1997, false));
  for (std::size_t f = 0; f < 18; ++f) {
    EXPECT_EQ(bytes[f * 10 + 8], ' ');
    EXPECT_EQ(bytes[f * 10 + 9], ' ');
  }
}

TEST_F(RecordFileTest, EachSaveAddsOneRecordAtTheFirstFreeSlot) {
  LedgerFile ledger(dir.path(), kIncomeLayout);
  MonthEntry march{1996, *MonthName::fromCode("3"), {1, 2, 3}, 6};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(ledger.add(march), RecordNumber(i));
    EXPECT_EQ(std::filesystem::file_size(path("INCOME.REC")), 57u * static_cast<unsigned>(i));
  }
  // A record whose year reads 0 is free wherever it stands.
  MonthEntry zero = march;
  zero.year = 0;
  // The entry is set in the ledger's own record first, and write then stores that record at the
  // position given, here over the used record 2.
  ledger.set(zero);
  ledger.write(2);
  EXPECT_EQ(ledger.firstFreeSlot(), RecordNumber{2});
  // The freed slot is taken before the end of the file, so the length stays at 3 * 57 = 171.
  EXPECT_EQ(ledger.add(march), RecordNumber{2});
  EXPECT_EQ(std::filesystem::file_size(path("INCOME.REC")), 171u);
}

TEST_F(RecordFileTest, AFullLedgerSavesNothingAndPositionsPastItReadFree) {
  // 10000 used records, and one more past the bound that the ledger ignores.
  std::vector<std::uint8_t> bytes;
  // Each record is a year of eight bytes and 49 blanks, 57 in all; a year other than 0 is enough
  // to make it used.
  for (int n = 0; n < 10001; ++n) {
    auto year = numberBytes(2001, false);
    bytes.insert(bytes.end(), year.begin(), year.end());
    bytes.insert(bytes.end(), 49, ' ');
  }
  test::writeBytes(path("INCOME.REC"), bytes);
  LedgerFile ledger(dir.path(), kIncomeLayout);
  EXPECT_EQ(ledger.firstFreeSlot(), std::nullopt);
  EXPECT_EQ(ledger.add({1996, *MonthName::fromCode("3"), {1, 2, 3}, 6}), std::nullopt);
  // The whole file is compared, since a refused add must neither append a record nor overwrite
  // one.
  EXPECT_EQ(readBytes(path("INCOME.REC")), bytes);
  // Record 10001 is on disk with the year 2001, so the 0 comes from the ledger's bound and not
  // from the end of the file.
  ledger.read(10001);
  EXPECT_EQ(ledger.year(), 0);
}

}  // namespace
}  // namespace hb
