// Shared test fixtures: a temporary records directory with a screen image
// for every screen, and a headless console to drive the program with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/headless_backend.h"
#include "tests/support/temp_dir.h"
#include "records/ledger_file.h"
#include "forms/services.h"

namespace hb::test {

std::vector<std::uint8_t> readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// The journal of a write of bytes at at into the record file as it stands
// now, as a save keeps it just before it writes.
JournalEntry journalOfWrite(const std::filesystem::path& file, off_t at, const std::vector<std::uint8_t>& bytes);

// The binary64 little-endian bytes of a value, then two blanks when padded.
std::vector<std::uint8_t> numberBytes(double value, bool padded);

inline const char* const kScreenNames[] = {
    "ADVER.001", "ADVER.002", "ADVER.003", "ADVER.004", "ADVER.005", "VELM.002",
    "VELMINC.PIC", "VELMEXP.PIC", "VELMINC.NEW", "VELMEXP.NEW", "VELMINC.RET", "VELMEXP.RET",
    "VELMINPR.ENT", "VELMEXPR.ENT", "VELMINC.ENT", "VELMEXP.ENT"};

// Every screen image as a full page of dots with its own name on row 25,
// so a test can tell which screen is up.
void writeLabelledScreens(const std::filesystem::path& dir);

// A month of a ledger as the fixtures write it into a record file.
struct StoredMonth {
  double year;
  std::string month;
  std::vector<double> amounts;
  double total;
};

// A record file holding the months, one record each in the ledger's layout;
// a month of year 0 is a free slot of zero bytes.
std::vector<std::uint8_t> recordFileBytes(const RecordLayout& layout, const std::vector<StoredMonth>& months);

// Keys from the opening screens to the first record of a looked-up year;
// ledgerKey is the main menu key.
void typeLookup(HeadlessBackend& keys, char ledgerKey, const char* year);

// Another program on a records directory, on a headless console of its own:
// run from a test's checkpoint, it is a second program on the same books.
struct OtherProgram {
  explicit OtherProgram(const std::filesystem::path& dir);
  // As ProgramTest::runProgram.
  bool run();

  HeadlessBackend keys;
  Console console{keys};
  ScreenLibrary screens;
  Services services;
};

// The program on the headless console in a fresh records directory.
class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest();

  std::filesystem::path file(const std::string& name) const { return dir_.path() / name; }
  void writeIncome(const std::vector<StoredMonth>& months);
  void writeExpense(const std::vector<StoredMonth>& months);
  std::string screenName() const;  // the label of the image on show
  // Runs the program from its opening screens until it ends (true) or waits
  // for a key the script does not have (false).
  bool runProgram();
  // Keys from the opening screens to the amounts form of a new month, or to
  // the first record of a looked-up year; ledgerKey is the main menu key.
  void typeNewMonth(char ledgerKey, const char* code, const char* year);
  void typeLookup(char ledgerKey, const char* year);
  void typeAmounts(std::initializer_list<const char*> answers);
  void typeEnters(int count);
  // The texts shown at a cell during the 2-second waits so far.
  std::vector<std::string> flashed(Position at, int length) const;
  std::string text(Position at, int length) const { return textAt(console.page(), at, length); }
  Colours colours(Position at) const { return coloursAt(console.page(), at); }

  TempDir dir_;
  HeadlessBackend keys;
  Console console{keys};
  ScreenLibrary screens;
  Services services;
};

}  // namespace hb::test
