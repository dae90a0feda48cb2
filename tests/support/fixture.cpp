/*
 * Builds the files a test needs and drives the program over them with scripted keys. ProgramTest
 * fills its temporary directory with labelled screens, a test adds record files with writeIncome
 * or writeExpense, queues keys with the type methods, and then calls runProgram. Afterwards
 * screenName and flashed read what the console showed. OtherProgram runs on a directory given to
 * it and writes no screens of its own.
 */
#include "tests/support/fixture.h"

#include <fcntl.h>

#include <algorithm>

#include <cstring>

#include "records/record_file.h"
#include "screens/screen_image.h"
#include "expense/expense_ledger.h"
#include "income/income_ledger.h"
#include "shell/shell.h"

namespace hb::test {

// A file that cannot be opened reads as empty.
std::vector<std::uint8_t> readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

JournalEntry journalOfWrite(const std::filesystem::path& file, off_t at, const std::vector<std::uint8_t>& bytes) {
  const std::vector<std::uint8_t> now = readBytes(file);
  const FileDescriptor fd = openFile(file.c_str(), O_RDONLY);
  // The former bytes run from at to the end of the file, not just over the length of the write:
  // 100 bytes with at 80 give 20. An at past the end is clipped and gives none. Call this before
  // the write, while the old bytes are still there.
  const auto from = std::min(now.size(), static_cast<std::size_t>(at));
  const std::vector<std::uint8_t> former(now.begin() + static_cast<std::ptrdiff_t>(from), now.end());
  return JournalEntry::forWrite(at, now.size(), former, bytes, tieOf(fd.get(), at, bytes.size(), file.filename().string()));
}

std::vector<std::uint8_t> numberBytes(double value, bool padded) {
  std::vector<std::uint8_t> out(8);
  toEightBytes(value, std::span<std::uint8_t, 8>(out.data(), 8));
  if (padded) out.insert(out.end(), {' ', ' '});
  return out;
}

void writeLabelledScreens(const std::filesystem::path& dir) {
  for (const char* name : kScreenNames) {
    ScreenImage image;
    image.data.assign(kPageBytes, 0);
    // Each cell is two bytes, the character and then its attribute.
    for (std::size_t cell = 0; cell < static_cast<std::size_t>(kCells); ++cell) {
      image.data[2 * cell] = '.';
      image.data[2 * cell + 1] = 0x17;
    }
    const std::size_t length = std::strlen(name);
    for (std::size_t i = 0; i < length; ++i) image.data[2 * (24 * kCols + i)] = static_cast<std::uint8_t>(name[i]);
    // Ends the name among the dots; screenName cuts the row at this blank.
    image.data[2 * (24 * kCols + length)] = ' ';
    writeBytes(dir / name, encodeScreenImage(image));
  }
}

std::vector<std::uint8_t> recordFileBytes(const RecordLayout& layout, const std::vector<StoredMonth>& months) {
  std::vector<std::uint8_t> bytes;
  for (const StoredMonth& m : months) {
    RecordBuffer buffer(layout.length);
    auto put = [&](Field f, double v) {
      auto field = buffer.bytes().subspan(f.offset, f.width);
      // Blanks the whole field first, so whatever lies past the eight bytes of the number stays
      // blank, as in numberBytes with padding.
      std::fill(field.begin(), field.end(), ' ');
      toEightBytes(v, field.first<8>());
    };
    put(layout.year, m.year);
    buffer.setText(layout.month, m.month);
    // Amounts the month does not give are stored as 0, and those beyond the layout's fields are
    // dropped.
    for (std::size_t k = 0; k < layout.amounts.size(); ++k) put(layout.amounts[k], k < m.amounts.size() ? m.amounts[k] : 0);
    put(layout.total, m.total);
    // Comes last so that it wipes the fields just written, the blanks included.
    if (m.year == 0) std::fill(buffer.bytes().begin(), buffer.bytes().end(), 0);
    bytes.insert(bytes.end(), buffer.bytes().begin(), buffer.bytes().end());
  }
  return bytes;
}

// Records and screens share the one directory. dir_, console and screens are declared before
// services, which is built from them.
ProgramTest::ProgramTest() : screens({dir_.path()}), services{console, screens, dir_.path()} {
  writeLabelledScreens(dir_.path());
}

void ProgramTest::writeIncome(const std::vector<StoredMonth>& months) {
  writeBytes(file("INCOME.REC"), recordFileBytes(kIncomeLayout, months));
}

void ProgramTest::writeExpense(const std::vector<StoredMonth>& months) {
  writeBytes(file("EXPENSE.REC"), recordFileBytes(kExpenseLayout, months));
}

std::string ProgramTest::screenName() const {
  // Rows count from 1 here, so 25 is the row that writeLabelledScreens fills at 24 * kCols.
  std::string row = rowText(console.page(), 25);
  return row.substr(0, row.find(' '));
}

}  // namespace hb::test

namespace hb::test {

bool ProgramTest::runProgram() {
  try {
    // The hb:: is needed, since the plain name would find this member function.
    hb::runProgram(services);
    return true;
  } catch (const ScriptExhausted&) {
    return false;
  }
}

// Differs from typeLookup in choosing '3' instead of '4' and in giving a code before the year.
void ProgramTest::typeNewMonth(char ledgerKey, const char* code, const char* year) {
  keys.type(std::string{'x', ledgerKey, '3'});
  keys.typeLine(code);
  keys.typeLine(year);
  keys.type("1");
  keys.typeLine("");
}

void typeLookup(HeadlessBackend& keys, char ledgerKey, const char* year) {
  keys.type(std::string{'x', ledgerKey, '4'});
  keys.typeLine(year);
  keys.type("1");
  keys.typeLine("");
}

void ProgramTest::typeLookup(char ledgerKey, const char* year) { test::typeLookup(keys, ledgerKey, year); }

OtherProgram::OtherProgram(const std::filesystem::path& dir) : screens({dir}), services{console, screens, dir} {}

bool OtherProgram::run() {
  try {
    hb::runProgram(services);
    return true;
  } catch (const ScriptExhausted&) {
    return false;
  }
}

void ProgramTest::typeAmounts(std::initializer_list<const char*> answers) {
  for (const char* a : answers) keys.typeLine(a);
}

// Each empty line is an Enter with nothing typed before it.
void ProgramTest::typeEnters(int count) {
  for (int i = 0; i < count; ++i) keys.typeLine("");
}

// Gives one text for each page waited on, in the order waitedOn holds them, so a text shown during
// two waits appears twice.
std::vector<std::string> ProgramTest::flashed(Position at, int length) const {
  std::vector<std::string> out;
  for (const Page& page : keys.waitedOn()) out.push_back(textAt(page, at, length));
  return out;
}

}  // namespace hb::test
