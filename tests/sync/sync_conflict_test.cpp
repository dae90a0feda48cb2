// Books saved on two devices between two syncs, through the real Syncthing:
// both hold the same income file, each saves a month of its own while
// their folder is paused, and on resume Syncthing keeps one of the two
// files and makes the other a conflict copy, which both devices then hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <fstream>
#include <set>

#include <iostream>

#include "records/ledger_layouts.h"
#include "tests/support/program_run.h"
#include "tests/support/fixture.h"
#include "tests/sync/sync_pair.h"

namespace hb::test {
namespace {

namespace fs = std::filesystem;

const StoredMonth kJanuary{2026, "JANUARY", {2500, 120, 3.5}, 2623.5};

MonthEntry incomeMonth(const char* word, std::vector<float> amounts) {
  const float total = monthTotal(kIncomeLayout, amounts);
  return {2026, *MonthName::fromWord(word), std::move(amounts), total};
}

// A save as the program makes it, through the records layer.
void saveIncome(const fs::path& books, const MonthEntry& month) { LedgerFile(books, kIncomeLayout).add(month); }

// INCOME.sync-conflict-YYYYMMDD-HHMMSS-DEVICE.REC, DEVICE the first seven
// characters of one of the devices' IDs.
bool isIncomeConflictName(const std::string& name, const std::vector<std::string>& deviceIds) {
  constexpr std::string_view kStart = "INCOME.sync-conflict-";
  constexpr std::size_t kStamp = 16;  // "YYYYMMDD-HHMMSS-"
  if (!name.starts_with(kStart) || name.size() < kStart.size() + kStamp) return false;
  const std::string stamp = name.substr(kStart.size(), kStamp);
  const auto digitOrDash = [](unsigned char c) { return c == '-' || std::isdigit(c); };
  const bool dated = stamp[8] == '-' && stamp[15] == '-' && std::all_of(stamp.begin(), stamp.end(), digitOrDash);
  const std::string device = name.substr(kStart.size() + kStamp);
  return dated && std::any_of(deviceIds.begin(), deviceIds.end(),
                              [&](const std::string& id) { return device == id.substr(0, 7) + ".REC"; });
}

class BooksOnTwoDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!syncthingInstalled()) GTEST_SKIP() << "syncthing is not installed (tools/install-deps installs it)";
    pair.emplace();
  }

  fs::path laptopFile(const fs::path& name) { return pair->laptop().books() / name; }
  fs::path desktopFile(const fs::path& name) { return pair->desktop().books() / name; }

  // January on both devices; then, their folder paused, February saved on
  // the laptop and March on the desktop; resumed and synced.
  void saveAMonthOnEachWhilePaused() {
    writeBytes(laptopFile("INCOME.REC"), recordFileBytes(kIncomeLayout, {kJanuary}));
    pair->waitInSync();
    ASSERT_EQ(readBytes(desktopFile("INCOME.REC")), readBytes(laptopFile("INCOME.REC")));
    pair->pause();
    saveIncome(pair->laptop().books(), incomeMonth("FEBRUARY", {2500, 0, 3.25f}));
    saveIncome(pair->desktop().books(), incomeMonth("MARCH", {2500, 80, 3}));
    pair->resume();
    pair->waitInSync();
  }

  // The lines the README gives for .stignore, on both devices, so that no
  // journal and no device's history travels.
  void ignoreHomebooksFiles() {
    for (SyncDevice* device : {&pair->laptop(), &pair->desktop()}) {
      std::ofstream(device->books() / ".stignore") << "*.JNL\n*.JNL.not-this-file-*\n*.REC.import-*\nTARGETS.CSV.new\n/history\n";
    }
  }

  ProgramRun homebooksOn(SyncDevice& device, const std::vector<std::string>& arguments) {
    RunOptions options;
    options.directory = device.books();
    return runHomebooks(arguments, options);
  }

  // What a device's books hold, for the test's transcript.
  static std::string held(SyncDevice& device) {
    std::string out;
    std::vector<fs::path> files = conflictCopies(device.books());
    files.insert(files.begin(), device.books() / "INCOME.REC");
    for (const fs::path& file : files) {
      out += "  " + device.name() + " " + file.filename().string() + ":";
      for (const std::string& month : incomeMonths(file)) out += " " + month + ";";
      out += "\n";
    }
    return out;
  }

  std::optional<SyncPair> pair;
};

TEST_F(BooksOnTwoDevices, MonthsSavedOnBothWhilePausedLeaveOneFileAndOneConflictCopyOnBoth) {
  ASSERT_NO_FATAL_FAILURE(saveAMonthOnEachWhilePaused());

  const std::vector<fs::path> copies = conflictCopies(pair->laptop().books());
  ASSERT_EQ(copies.size(), 1u);
  const fs::path copy = copies.front().filename();
  EXPECT_TRUE(isIncomeConflictName(copy.string(), {pair->laptop().id(), pair->desktop().id()})) << copy;
  EXPECT_EQ(conflictCopies(pair->desktop().books()), std::vector{desktopFile(copy)});
  for (const fs::path& name : {fs::path("INCOME.REC"), copy})
    EXPECT_EQ(readBytes(laptopFile(name)), readBytes(desktopFile(name))) << name;
  // One device's month is in the file and the other's in the copy.
  const std::set<std::vector<std::string>> versions = {incomeMonths(laptopFile("INCOME.REC")),
                                                       incomeMonths(laptopFile(copy))};
  const std::set<std::vector<std::string>> saved = {{"2026 JANUARY", "2026 FEBRUARY"}, {"2026 JANUARY", "2026 MARCH"}};
  EXPECT_EQ(versions, saved);
}

// The months of both devices end in both books: check names the copy on the
// laptop, merge takes the desktop's month from it, and the result syncs back.
TEST_F(BooksOnTwoDevices, CheckNamesTheConflictCopyAndMergeBringsEveryMonthToBothDevices) {
  ignoreHomebooksFiles();
  ASSERT_NO_FATAL_FAILURE(saveAMonthOnEachWhilePaused());
  const std::vector<fs::path> copies = conflictCopies(pair->laptop().books());
  ASSERT_EQ(copies.size(), 1u);
  const std::string copy = copies.front().filename().string();
  std::cout << "before the merge (the copy's name carries " << copy.substr(21, 15) << "; laptop "
            << pair->laptop().id().substr(0, 7) << ", desktop " << pair->desktop().id().substr(0, 7) << "):\n"
            << held(pair->laptop()) << held(pair->desktop());

  const ProgramRun check = homebooksOn(pair->laptop(), {"check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find(copy + ": a conflict copy of INCOME.REC made by a sync engine"), std::string::npos) << check.out;
  EXPECT_EQ(check.out.find(".stignore"), std::string::npos) << check.out;
  const ProgramRun merge = homebooksOn(pair->laptop(), {"merge", copy});
  EXPECT_EQ(merge.status, 0) << merge.out << merge.err;
  std::cout << "homebooks merge on the laptop:\n" << merge.out;
  pair->waitInSync();

  std::cout << "after the merge synced:\n" << held(pair->laptop()) << held(pair->desktop());
  const std::vector<std::string> every = {"2026 JANUARY", "2026 FEBRUARY", "2026 MARCH"};
  std::vector<std::string> months = incomeMonths(laptopFile("INCOME.REC"));
  std::sort(months.begin(), months.end(), [&](const std::string& a, const std::string& b) {
    return std::find(every.begin(), every.end(), a) < std::find(every.begin(), every.end(), b);
  });
  EXPECT_EQ(months, every);
  EXPECT_EQ(readBytes(desktopFile("INCOME.REC")), readBytes(laptopFile("INCOME.REC")));
  EXPECT_TRUE(conflictCopies(pair->laptop().books()).empty());
  EXPECT_TRUE(conflictCopies(pair->desktop().books()).empty());
  EXPECT_TRUE(fs::exists(laptopFile("history") / copy));
  EXPECT_EQ(homebooksOn(pair->desktop(), {"diff", "income", pair->laptop().books().string()}).status, 0);
}

}  // namespace
}  // namespace hb::test
