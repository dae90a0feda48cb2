// The full-screen program's saves and corrections keep the day's copy of
// the ledger in history/: the file as it was before the day's first write,
// which later writes of the day leave as it is.
#include <gtest/gtest.h>

#include "records/copy_name.h"
#include "records/ledger_history.h"
#include "records/ledger_layouts.h"
#include "tests/fault/driver_process.h"
#include "tests/fault/scripts.h"
#include "tests/support/fixture.h"
#include "tests/support/temp_dir.h"

namespace hb {
namespace {

using namespace test::script;

const test::StoredMonth kJanuary{2026, "JANUARY", {3200, 150, 0}, 3350};

TEST(DayCopy, TheProgramsFirstSaveOfTheDayKeepsTheFileAsItWasAndLaterWritesLeaveTheCopy) {
  test::TempDir dir;
  test::writeLabelledScreens(dir.path());
  const std::vector<std::uint8_t> before = test::recordFileBytes(kIncomeLayout, {kJanuary});
  test::writeBytes(dir.path() / "INCOME.REC", before);
  const std::string script = toNewEntry(kIncome) + newMonth(2, 2026, {"3200", "0", "12.5"}) + "S!" +
                             newMonth(3, 2026, {"3300", "0", "0"}) + "E";
  const auto saved = test::runDriver(dir.path(), script);
  ASSERT_EQ(saved.status, 0) << saved.errors;
  const std::filesystem::path copy = dir.path() / kHistoryDirectory / dayCopyName(kIncomeLayout, today());
  EXPECT_EQ(test::readBytes(copy), before);
  const std::vector<std::uint8_t> saved3 = test::readBytes(dir.path() / "INCOME.REC");
  EXPECT_EQ(saved3.size(), 3 * kIncomeLayout.length);

  const auto corrected = test::runDriver(dir.path(), toLookup(kIncome, 2026) + correction({"1", "", ""}) + "E");
  ASSERT_EQ(corrected.status, 0) << corrected.errors;
  EXPECT_NE(test::readBytes(dir.path() / "INCOME.REC"), saved3);
  EXPECT_EQ(test::readBytes(copy), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / kHistoryDirectory), {}), 1);
}

}  // namespace
}  // namespace hb
