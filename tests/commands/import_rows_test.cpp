// The usual row of an import is read straight from the CSV's bytes, and
// every other row as the general reading reads it: a table of rows each
// just beside or on the line between them, read both ways, must give the
// same months, notes, faults and record bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "commands/import_csv.h"
#include "commands/ledger_csv.h"
#include "records/ledger_layouts.h"
#include "tests/support/fixture.h"

namespace hb::test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Record 2 holds an amount of three decimals, on a half cent, record 3 a
// double no single holds, record 4 an amount too large to add up; record 5
// is a free slot; records 7 to 10 hold month fields with bytes the export
// escapes, and one of the longest word. Record 11 holds an amount past a
// million, 12 and 13 amounts and totals that are not finite, 14 a total
// that is not the sum of its amounts but shows its cents, 15 an amount
// just clear of a half cent, 16 one on a half cent rounded up, and 17 a
// word of eight letters that is no month.
const std::vector<StoredMonth> kMonths = {{2026, "MAY", {1234.5, 0.25, 3}, 1237.75},
                                          {2026, "JUNE", {0.125, 2, 3}, 5.125},
                                          {2026, "JULY", {0.07, 0, 0}, 0.07},
                                          {2026, "AUGUST", {1099511627776.0, 0, 0}, 1099511627776.0},
                                          {0, "", {0, 0, 0}, 0},
                                          {1999, "DECEMBER", {-5, 0, 0}, -5},
                                          {2026, "MA\\Y", {1, 0, 0}, 1},
                                          {2026, "MA\x7FY", {1, 0, 0}, 1},
                                          {2026, "SEPTEMBER", {1, 0, 0}, 1},
                                          {2026, "SEPTEMBE\xC9", {1, 0, 0}, 1},
                                          {2026, "NOVEMBER", {1234567.5, 0, 0}, 1234567.5},
                                          {2026, "OCTOBER", {kInf, 0, 0}, kInf},
                                          {2026, "APRIL", {std::nan(""), 0, -kInf}, std::nan("")},
                                          {2026, "MARCH", {1, 2, 3}, static_cast<float>(6.004)},
                                          {2026, "FEBRUARY", {static_cast<float>(0.004925), 0, 0},
                                           static_cast<float>(0.004925)},
                                          {2026, "JANUARY", {2.375, 0, 0}, 2.375},
                                          {2026, "OCTOBERS", {1, 0, 0}, 1}};

// An expense record, whose total adds its amounts in two halves.
const std::vector<StoredMonth> kExpenseMonths = {
    {2026, "NOVEMBER", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0.125}, 136.125}};

std::string headerOf(const LedgerKind& kind) {
  std::string header;
  for (const std::string& name : csvColumns(kind)) header += (header.empty() ? "" : ",") + name;
  return header + "\r\n";
}

std::string described(const ImportedLedger& imported) {
  std::string text;
  for (const ImportedMonth& month : imported.months)
    text += "month line " + std::to_string(month.line) + " record " + std::to_string(month.record.value_or(0)) + "\n";
  for (const CellNote& note : imported.notes)
    text += "note line " + std::to_string(note.line) + (note.totalReplaced ? " total " : " ") + note.what + "\n";
  for (const BadRow& bad : imported.bad) text += "bad line " + std::to_string(bad.line) + " " + bad.what + "\n";
  // Every byte, in hex: a container printed by the test library stops at
  // its 32nd element.
  text += "records";
  for (const std::uint8_t byte : imported.recordFile()) {
    text += ' ';
    text += "0123456789abcdef"[byte >> 4];
    text += "0123456789abcdef"[byte & 15];
  }
  return text;
}

// The rows read with room after them, where the usual row is read from the
// bytes, and with little, where every row is read the general way. The room
// is a month after them whose month word has blanks after it, so that a
// line miscounted shows in its line.
void expectReadAlikeBothWays(const LedgerKind& kind, const std::vector<StoredMonth>& months, const std::string& rows) {
  TempDir dir;
  writeBytes(dir.path() / std::string(kind.layout.fileName), recordFileBytes(kind.layout, months));
  const Ledger ledger{kind, LedgerSnapshot(dir.path(), kind.layout)};
  std::string zeros;
  for (std::size_t k = 1; k < kind.categories.size(); ++k) zeros += ",0";
  const auto after = [&](std::size_t blanks) { return ",2026,MARCH" + std::string(blanks, ' ') + ",1" + zeros + ",1\n"; };
  const std::string header = headerOf(kind);
  EXPECT_EQ(described(readImport(header + rows + after(200), ledger)),
            described(readImport(header + rows + after(0), ledger)))
      << "for rows " << ::testing::PrintToString(rows);
}

void expectReadAlikeBothWays(const std::string& rows) { expectReadAlikeBothWays(kIncomeLedger, kMonths, rows); }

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

// Rows on the line between the usual row and the others: a cell a digit or
// a byte off what the export writes, the same value in another form, and
// stored values the export writes otherwise than the usual amount.
TEST(ImportRows, ACellJustOffTheExportedTextIsReadAsTheGeneralReadingReadsIt) {
  for (const std::string& rows : std::vector<std::string>{
           // A digit off, in each cell.
           "1,2026,MAY,1234.40,0.25,3.00,1237.75\n", "1,2026,MAY,1234.50,0.35,3.00,1237.75\n",
           "1,2026,MAY,1234.50,0.25,3.01,1237.75\n", "1,2026,MAY,1234.50,0.25,3.00,1237.85\n",
           "1,2026,MAY,234.50,0.25,3.00,1237.75\n", "1,2026,MAY,11234.50,0.25,3.00,1237.75\n",
           "1,2027,MAY,1234.50,0.25,3.00,1237.75\n", "1,202,MAY,1234.50,0.25,3.00,1237.75\n",
           "2,2026,MAY,1234.50,0.25,3.00,1237.75\n", "11,2026,MAY,1234.50,0.25,3.00,1237.75\n",
           // The year of the row before, a byte off.
           "1,2026,MAY,1234.50,0.25,3.00,1237.75\n2,20260,JUNE,0.12,2.00,3.00,5.12\n",
           "1,2026,MAY,1234.50,0.25,3.00,1237.75\n2,202,JUNE,0.12,2.00,3.00,5.12\n",
           "1,2026,MAY,1234.50,0.25,3.00,1237.75\n2,2026 ,JUNE,0.12,2.00,3.00,5.12\n",
           "1,2026,MAY,1234.50,0.25,3.00,1237.75\n6,2026,DECEMBER,-5.00,0.00,0.00,-5.00\n",
           "6,1999,DECEMBER,-5.00,0.00,0.00,-5.00\n2,1999,JUNE,0.12,2.00,3.00,5.12\n",
           // The same value written otherwise.
           "1,2026,MAY,1234.50,0.250,3.00,1237.75\n", "1,2026,MAY,1234.50,0.25,3.0,1237.75\n",
           "1,2026,MAY,1234.50,0.25,3,1237.75\n", "1,2026,MAY,1234.50,0.25,3.00,1237.7500\n",
           "1,2026,MAY,1.2345e3,0.25,3.00,1237.75\n", "1,2026,MAY,1234.50,0.25,3.00,1.23775e3\n",
           "1,2026,MAY,1234.50,-0.00,3.00,1237.75\n", "1,2026,MAY,1234.50,0.25,-0.00,1237.75\n",
           "6,1999,DECEMBER,-5.00,-0.00,-0.00,-5.00\n", "6,1999,DECEMBER,-5.00,0.00,0.00,-5.0\n",
           // Month words a byte off the field.
           "6,1999,DECEMBER ,-5.00,0.00,0.00,-5.00\n", "6,1999,DECEMBE,-5.00,0.00,0.00,-5.00\n",
           "6,1999,DECEMBERS,-5.00,0.00,0.00,-5.00\n", "9,2026,SEPTEMBE,1.00,0.00,0.00,1.00\n",
           "9,2026,SEPTEMBERS,1.00,0.00,0.00,1.00\n", "9,2026,SEPTEMBER ,1.00,0.00,0.00,1.00\n",
           "9,2026,SEPTEMBEr,1.00,0.00,0.00,1.00\n", "1,2026,MAX,1234.50,0.25,3.00,1237.75\n",
           "1,2026,M,1234.50,0.25,3.00,1237.75\n", "1,2026,MAYY,1234.50,0.25,3.00,1237.75\n",
           "17,2026,OCTOBERS,1.00,0.00,0.00,1.00\n", "17,2026,OCTOBERS ,1.00,0.00,0.00,1.00\n",
           "17,2026,OCTOBER,1.00,0.00,0.00,1.00\n",
           // Half cents: 0.125 is written 0.12, 2.375 is written 2.38.
           "2,2026,JUNE,0.12,2.00,3.00,5.12\n", "2,2026,JUNE,0.125,2.00,3.00,5.125\n",
           "16,2026,JANUARY,2.38,0.00,0.00,2.38\n", "16,2026,JANUARY,2.37,0.00,0.00,2.37\n",
           "16,2026,JANUARY,2.375,0.00,0.00,2.375\n", "15,2026,FEBRUARY,0.00,0.00,0.00,0.00\n",
           "15,2026,FEBRUARY,0.01,0.00,0.00,0.01\n",
           // A million and more.
           "11,2026,NOVEMBER,1234567.50,0.00,0.00,1234567.50\n", "11,2026,NOVEMBER,1234567.5,0.00,0.00,1234567.50\n",
           "11,2026,NOVEMBER,1234567.51,0.00,0.00,1234567.50\n", "11,2026,NOVEMBER,1234567.50,0.00,0.00,1234567.51\n",
           "11,2026,NOVEMBER,234567.50,0.00,0.00,234567.50\n", "4,2026,AUGUST,1099511627776.00,0.00,0.00,1099511627776.00\n",
           // Not finite.
           "12,2026,OCTOBER,inf,0.00,0.00,inf\n", "12,2026,OCTOBER,inf,0.00,0.00,0.00\n",
           "12,2026,OCTOBER,0.00,0.00,0.00,inf\n", "13,2026,APRIL,nan,0.00,-inf,nan\n",
           "13,2026,APRIL,nan,0.00,0.00,nan\n", "13,2026,APRIL,0.00,0.00,0.00,0.00\n",
           // A stored total that is not the sum of its amounts: as exported it
           // is kept; a cent off, it is replaced.
           "14,2026,MARCH,1.00,2.00,3.00,6.00\n", "14,2026,MARCH,1.00,2.00,3.00,6.01\n",
           "14,2026,MARCH,1.00,2.00,3.00,6.004\n", "14,2026,MARCH,1.00,2.00,3.01,6.00\n",
       })
    expectReadAlikeBothWays(rows);
  const std::string exported = "1,2026,NOVEMBER,1.00,2.00,3.00,4.00,5.00,6.00,7.00,8.00,9.00,10.00,11.00,12.00,13.00,"
                               "14.00,15.00,16.00,0.12,136.12";
  for (const std::string& rows : std::vector<std::string>{
           exported + "\n", exported + "\r\n", exported + "0\n",
           "1,2026,NOVEMBER,1.00,2.00,3.00,4.00,5.00,6.00,7.00,8.00,9.00,10.00,11.00,12.00,13.00,14.00,15.00,16.00,"
           "0.13,136.13\n",
           "1,2026,NOVEMBER,1.00,2.00,3.00,4.00,5.00,6.00,7.00,8.00,9.01,10.00,11.00,12.00,13.00,14.00,15.00,16.00,"
           "0.12,136.12\n",
           "1,2026,NOVEMBER ,1.00,2.00,3.00,4.00,5.00,6.00,7.00,8.00,9.00,10.00,11.00,12.00,13.00,14.00,15.00,"
           "16.00,0.12,136.12\n",
       })
    expectReadAlikeBothWays(kExpenseLedger, kExpenseMonths, rows);
}

}  // namespace
}  // namespace hb::test
