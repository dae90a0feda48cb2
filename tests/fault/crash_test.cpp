// The program killed outright: a month the screen has moved on from after a
// save is whole in the file, and a correction not yet saved changes nothing.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/fault/driver_process.h"
#include "tests/fault/scripts.h"
#include "tests/fixture.h"

namespace hb {
namespace {

namespace fs = std::filesystem;
using namespace test::script;
using test::DriverProcess;
using test::readBytes;
using test::runDriver;

constexpr std::size_t kIncomeLength = 57;

// A records directory with the screen images, and a copy of a record file
// when one is given.
struct Directory {
  explicit Directory(const fs::path& recordFile = {}) {
    test::writeLabelledScreens(dir.path());
    if (!recordFile.empty()) fs::copy_file(recordFile, dir.path() / recordFile.filename());
  }
  fs::path income() const { return dir.path() / "INCOME.REC"; }
  test::TempDir dir;
};

// Fifteen new months saved one after another, every one with amounts of its
// own so that any two records differ.
std::string fifteenSaves() {
  std::string s = toNewEntry(kIncome);
  for (int m = 1; m <= 15; ++m)
    s += newMonth((m - 1) % 12 + 1, 1995 + (m - 1) / 12, {std::to_string(m), std::to_string(100 + m), "0.25"}) + "S!";
  return s;
}

std::vector<std::uint8_t> prefix(const std::vector<std::uint8_t>& bytes, std::size_t n) {
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(n, bytes.size()))};
}

class Crash : public test::ProgramTest {};

TEST_F(Crash, AKillRightAfterASaveKeepsEverySavedMonthWhole) {
  const std::string script = fifteenSaves();
  Directory reference;
  ASSERT_EQ(runDriver(reference.dir.path(), script).status, 0);
  const auto complete = readBytes(reference.income());
  ASSERT_EQ(complete.size(), 15 * kIncomeLength);

  // The driver goes straight on with the next month, so the kill lands
  // wherever it happens to be, the middle of the next save included.
  for (int killAfter : {1, 6, 14}) {
    Directory run;
    DriverProcess driver(run.dir.path(), script);
    ASSERT_TRUE(driver.waitForLine("saved", killAfter));
    driver.kill(SIGKILL);
    driver.wait();
    const auto bytes = readBytes(run.income());
    EXPECT_EQ(bytes.size() % kIncomeLength, 0u) << "killed after save " << killAfter;
    EXPECT_GE(bytes.size(), static_cast<std::size_t>(killAfter) * kIncomeLength);
    EXPECT_EQ(bytes, prefix(complete, bytes.size())) << "killed after save " << killAfter;
  }
}

TEST_F(Crash, AKillDuringACorrectionLeavesTheRecordAsStored) {
  writeIncome({{1996, "JANUARY  ", {1, 2, 3}, 6}, {1996, "FEBRUARY ", {4, 5, 6}, 15}, {1996, "MARCH    ", {7, 8, 9}, 24}});
  const auto stored = readBytes(file("INCOME.REC"));
  // Record 1 corrected and saved, then record 2 on show for a correction.
  const std::string firstSaved = toLookup(kIncome, 1996) + correction({"10", "20", "30"}) + "S!" + ">";
  Directory reference(file("INCOME.REC"));
  ASSERT_EQ(runDriver(reference.dir.path(), firstSaved).status, 0);
  const auto corrected = readBytes(reference.income());
  ASSERT_EQ(corrected.size(), stored.size());
  ASSERT_NE(prefix(corrected, kIncomeLength), prefix(stored, kIncomeLength));

  for (const std::string& typed : {correction({"5", "6"}), correction({"5", "6", "7"})}) {
    Directory run(file("INCOME.REC"));
    DriverProcess driver(run.dir.path(), firstSaved + typed + "@");
    ASSERT_TRUE(driver.waitForLine("paused"));
    driver.kill(SIGKILL);
    driver.wait();
    EXPECT_EQ(readBytes(run.income()), corrected) << typed;
  }
}

}  // namespace
}  // namespace hb
