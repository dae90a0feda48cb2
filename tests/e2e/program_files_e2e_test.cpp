// homebooks itself keeping the record files whole when the system or
// another program gets in the way of a save: a file size limit, another
// program holding the lock, another program correcting the same month.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/homebooks_session.h"

namespace hb::e2e {
namespace {

// Months of 1996, one a record, so that a ledger is as long as a test needs.
std::vector<StoredMonth> months(int count) {
  return std::vector<StoredMonth>(static_cast<std::size_t>(count), {1996, "MAY", {1, 2, 3}, 6});
}

// Under `ulimit -f 1` (1024 bytes) the 18th income record, at byte 969,
// crosses the limit: the write fails part way, is undone and reported, and
// the program ends as for a full disk.
TEST(ProgramFiles, AWriteStoppedByAFileSizeLimitIsUndoneAndReported) {
  SessionOptions limited = homebooksOptions();
  limited.program = "bash";
  limited.arguments = {"-c", "ulimit -f 1 && exec \"$0\"", HOMEBOOKS_PROGRAM};
  Homebooks app(limited);
  app.writeRecords(kIncome, months(17));
  const std::vector<std::uint8_t> before = app.fileBytes(kIncome);
  ASSERT_TRUE(app.startAtMainMenu());
  app.openNewMonth(kIncome, "3", "97");
  app.typeLines({"1", "2", "3"});
  ASSERT_TRUE(app.expectText("S=Save", 5, 30));
  app.type("S");
  app.expectLeftCleanly(2);
  EXPECT_TRUE(app.waitForText("homebooks: INCOME.REC: cannot write record 18: File too large")) << app.dump();
  EXPECT_EQ(app.fileBytes(kIncome), before);
}

}  // namespace
}  // namespace hb::e2e
