// The usual row of an import is read straight from the CSV's bytes, and
// every other row as the general reading reads it: a table of rows each
// just beside or on the line between them, read both ways, must give the
// same months, notes, faults and record bytes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "commands/import_csv.h"
#include "records/ledger_layouts.h"
#include "tests/support/fixture.h"

namespace hb::test {
namespace {

// Record 2 holds an amount of three decimals, record 3 a double no single
// holds, record 4 an amount too large to add up; record 5 is a free slot;
// records 7 to 10 hold month fields with bytes the export escapes, and one
// of the longest word.
const std::vector<StoredMonth> kMonths = {{2026, "MAY", {1234.5, 0.25, 3}, 1237.75},
                                          {2026, "JUNE", {0.125, 2, 3}, 5.125},
                                          {2026, "JULY", {0.07, 0, 0}, 0.07},
                                          {2026, "AUGUST", {1099511627776.0, 0, 0}, 1099511627776.0},
                                          {0, "", {0, 0, 0}, 0},
                                          {1999, "DECEMBER", {-5, 0, 0}, -5},
                                          {2026, "MA\\Y", {1, 0, 0}, 1},
                                          {2026, "MA\x7FY", {1, 0, 0}, 1},
                                          {2026, "SEPTEMBER", {1, 0, 0}, 1},
                                          {2026, "SEPTEMBE\xC9", {1, 0, 0}, 1}};
const std::string kHeader = "record,year,month,Salary/wages,Other income,Interest,total\r\n";

std::string described(const ImportedLedger& imported) {
  std::string text;
  for (const ImportedMonth& month : imported.months)
    text += "month line " + std::to_string(month.line) + " record " + std::to_string(month.record.value_or(0)) + "\n";
  for (const CellNote& note : imported.notes)
    text += "note line " + std::to_string(note.line) + (note.totalReplaced ? " total " : " ") + note.what + "\n";
  for (const BadRow& bad : imported.bad) text += "bad line " + std::to_string(bad.line) + " " + bad.what + "\n";
  text += "records " + ::testing::PrintToString(std::vector<std::uint8_t>(imported.recordFile().begin(),
                                                                          imported.recordFile().end()));
  return text;
}

// The rows read with room after them, where the usual row is read from the
// bytes, and with little, where every row is read the general way. The room
// is a month after them whose month word has blanks after it, so that a
// line miscounted shows in its line.
void expectReadAlikeBothWays(const std::string& rows) {
  TempDir dir;
  writeBytes(dir.path() / "INCOME.REC", recordFileBytes(kIncomeLayout, kMonths));
  const Ledger ledger{kIncomeLedger, LedgerSnapshot(dir.path(), kIncomeLayout)};
  const auto after = [](std::size_t blanks) { return ",2026,MARCH" + std::string(blanks, ' ') + ",1,0,0,1\n"; };
  EXPECT_EQ(described(readImport(kHeader + rows + after(200), ledger)),
            described(readImport(kHeader + rows + after(0), ledger)))
      << "for rows " << ::testing::PrintToString(rows);
}

TEST(ImportRows, ARowReadFromItsBytesIsReadAsTheGeneralReadingReadsIt) {
  const std::string exported = "1,2026,MAY,1234.50,0.25,3.00,1237.75";
  for (const std::string& rows : std::vector<std::string>{
           exported + "\r\n", exported + "\n", exported + "\r", exported + "\r\r\n",
           // The record column.
           "01,2026,MAY,1234.50,0.25,3.00,1237.75\n", " 1,2026,MAY,1234.50,0.25,3.00,1237.75\n",
           "1 ,2026,MAY,1234.50,0.25,3.00,1237.75\n", "\"1\",2026,MAY,1234.50,0.25,3.00,1237.75\n",
           "7,2026,MAY,1234.50,0.25,3.00,1237.75\n", "5,2026,MAY,1234.50,0.25,3.00,1237.75\n",
           "0,2026,MAY,1234.50,0.25,3.00,1237.75\n", "10001,2026,MAY,1234.50,0.25,3.00,1237.75\n",
           ",2026,MAY,1234.50,0.25,3.00,1237.75\n", exported + "\n" + exported + "\n",
           // The year and the month.
           "1,02026,MAY,1234.50,0.25,3.00,1237.75\n", "1,2026.0,MAY,1234.50,0.25,3.00,1237.75\n",
           "1, 2026,MAY,1234.50,0.25,3.00,1237.75\n", "1,2025,MAY,1234.50,0.25,3.00,1237.75\n",
           "1,2026,May,1234.50,0.25,3.00,1237.75\n", "1,2026,MAY ,1234.50,0.25,3.00,1237.75\n",
           "1,2026, MAY,1234.50,0.25,3.00,1237.75\n", "1,2026,\"MAY\",1234.50,0.25,3.00,1237.75\n",
           "1,2026,MA\"Y,1234.50,0.25,3.00,1237.75\n", "1,2026,MAYDAYMAYDAY,1234.50,0.25,3.00,1237.75\n",
           "1,2026,,1234.50,0.25,3.00,1237.75\n", "1,2026,JUNE,1234.50,0.25,3.00,1237.75\n",
           // The amounts.
           "1,2026,MAY,1234.5,0.25,3.00,1237.75\n", "1,2026,MAY,1234.500,0.25,3.00,1237.75\n",
           "1,2026,MAY,01234.50,0.25,3.00,1237.75\n", "1,2026,MAY,+1234.50,0.25,3.00,1237.75\n",
           "1,2026,MAY,1234.51,0.25,3.00,1237.76\n", "1,2026,MAY, 1234.50,0.25,3.00,1237.75\n",
           "1,2026,MAY,1234.50 ,0.25,3.00,1237.75\n", "1,2026,MAY,\"1,234.50\",0.25,3.00,1237.75\n",
           "1,2026,MAY,1234.50,.25,3.00,1237.75\n", "1,2026,MAY,1234.50,-0.00,3.00,1237.75\n",
           "1,2026,MAY,1234.50,0.25,3e0,1237.75\n", "1,2026,MAY,1234.50,0.25,,1237.75\n",
           "1,2026,MAY,nan,0.25,3.00,1237.75\n", "1,2026,MAY,inf,0.25,3.00,1237.75\n",
           "1,2026,MAY,-1234.50,0.25,3.00,-1231.25\n", "1,2026,MAY,99999999999.99,0.25,3.00,1237.75\n",
           "1,2026,MAY,100000000000.00,0.25,3.00,1237.75\n", "1,2026,MAY,123456789012.00,0.25,3.00,1237.75\n",
           "1,2026,MAY,1234.50,0.25,3.00\n", "1,2026,MAY,1234.50,0.25,3.00,1237.75,\n",
           // The total.
           "1,2026,MAY,1234.50,0.25,3.00,\n", "1,2026,MAY,1234.50,0.25,3.00,1237.76\n",
           "1,2026,MAY,1234.50,0.25,3.00,1237.75 \n", "1,2026,MAY,1234.50,0.25,3.00,1237.750\n",
           "1,2026,MAY,1234.50,0.25,3.00,-1237.75\n",
           // Stored values the export shows otherwise than they are.
           "2,2026,JUNE,0.12,2.00,3.00,5.12\n", "2,2026,JUNE,0.13,2.00,3.00,5.13\n",
           "3,2026,JULY,0.07,0.00,0.00,0.07\n", "4,2026,AUGUST,1099511627776.00,0.00,0.00,1099511627776.00\n",
           "6,1999,DECEMBER,-5.00,0.00,0.00,-5.00\n", "6,1999,DECEMBER,-5.00,-0.00,0.00,-5.00\n",
           // Month fields no plain word is written as.
           "7,2026,MA\\Y,1.00,0.00,0.00,1.00\n", "7,2026,MA\\\\Y,1.00,0.00,0.00,1.00\n",
           "8,2026,MA\x7FY,1.00,0.00,0.00,1.00\n", "8,2026,MA\\x7FY,1.00,0.00,0.00,1.00\n",
           "9,2026,SEPTEMBER,1.00,0.00,0.00,1.00\n", "9,2026,SEPTEMBE,1.00,0.00,0.00,1.00\n",
           "10,2026,SEPTEMBE\xC9,1.00,0.00,0.00,1.00\n", "10,2026,SEPTEMBE\\xC9,1.00,0.00,0.00,1.00\n",
       })
    expectReadAlikeBothWays(rows);
}

}  // namespace
}  // namespace hb::test
