// homebooks import while the full-screen program has the same books open:
// the look-up holds the record file open as the user pages and corrects,
// and the import renames a new file over it. The correction of a record the
// import removed is refused and written nowhere; the look-up goes on in the
// books the import left, and its next correction is written into them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/homebooks_session.h"

namespace hb::e2e {
namespace {

// A July of 1996 saved by mistake before the right one.
const std::vector<StoredMonth> kBefore = {
    {1996, "JUNE", {10, 20, 30}, 60}, {1996, "JULY", {1, 2, 3}, 6}, {1996, "JULY", {4, 5, 6}, 15}};
const std::vector<StoredMonth> kImported = {kBefore[0], kBefore[2]};

// The income ledger's CSV as export writes it, without record 2.
void writeMendedCsv(const std::filesystem::path& dir) {
  const test::ProgramRun exported = test::runHomebooks({"export", "income"}, {.directory = dir});
  ASSERT_EQ(exported.status, 0);
  std::string csv = exported.out;
  const std::size_t second = csv.find("\r\n2,") + 2;
  csv.erase(second, csv.find("\r\n", second) + 2 - second);
  std::ofstream(dir / "mended.csv", std::ios::binary) << csv;
}

void correctFirstAmountBy(Homebooks& app, std::string_view amount) {
  app.type("A");
  app.typeLines({"", amount, "", ""});  // the month kept, the other amounts kept
  ASSERT_TRUE(app.expectText("S=Save", 5, 32));
  app.type("S");
}

TEST(ImportE2e, ALookUpOpenDuringAnImportWritesNothingIntoTheOldFileAndGoesOnInTheNewOne) {
  Homebooks app;
  app.writeRecords(kIncome, kBefore);
  writeMendedCsv(app.directory());
  ASSERT_TRUE(app.startAtMainMenu());
  app.openLookup(kIncome, "96");
  ASSERT_TRUE(app.expectText("JUNE        1996", kHeaderLine.at));
  app.press({"Right"});
  ASSERT_TRUE(app.expectText("JULY        1996", kHeaderLine.at));
  ASSERT_TRUE(app.expectText("$      1.00", kIncome.amount(1)));

  const test::ProgramRun import = test::runHomebooks({"import", "income", "mended.csv"}, {.directory = app.directory()});
  ASSERT_EQ(import.status, 0) << import.err;
  ASSERT_TRUE(app.expectRecords(kIncome, kImported));

  // Record 2 on show is gone from the books: its correction is refused.
  correctFirstAmountBy(app, "1");
  EXPECT_TRUE(app.expectText("  BOOKS REPLACED BY AN IMPORT: NOT SAVED!  ", kMessageLine.at));
  // Then record 2 of the new books, the July kept, is on show.
  ASSERT_TRUE(app.expectText("$      4.00", kIncome.amount(1)));
  app.expectText("JULY        1996", kHeaderLine.at);
  EXPECT_EQ(app.fileBytes(kIncome), test::recordFileBytes(kIncome.layout(), kImported));

  correctFirstAmountBy(app, "1");
  app.expectRecords(kIncome, {kBefore[0], {1996, "JULY", {5, 5, 6}, 16}});
  app.expectText("$      5.00", kIncome.amount(1));
  app.type("A");
  app.typeLine("1111");
  app.expectLeftCleanly(0);
  EXPECT_FALSE(std::filesystem::exists(app.directory() / "INCOME.JNL"));
}

}  // namespace
}  // namespace hb::e2e
