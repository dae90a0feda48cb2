// The tests' one way to start a program: as nobody wherever the program is,
// even under a directory nobody may not enter (root's home on Debian), and
// a child it cannot set up as asked reported, never left to end in silence.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace hb::test {
namespace {

namespace fs = std::filesystem;

// A copy of id(1) in a directory only its owner may enter.
fs::path idUnderAClosedDirectory(const TempDir& dir) {
  const fs::path closed = dir.path() / "closed";
  fs::create_directory(closed);
  fs::copy_file("/usr/bin/id", closed / "id");
  fs::permissions(closed, fs::perms::owner_all);
  return closed / "id";
}

TEST(ChildProcess, RunsAsNobodyAProgramUnderADirectoryNobodyMayNotEnter) {
  TempDir dir;
  const fs::path id = idUnderAClosedDirectory(dir);
  const ChildExit ran = ChildProcess({id.string(), "-u"}, {.directory = dir.path(), .errorsApart = true,
                                                          .asNobody = true})
                            .finish();
  EXPECT_EQ(ran.status, 0) << ran.err;
  // Not root, the tests are already a user who passes no check root would.
  EXPECT_EQ(ran.out, ::geteuid() == 0 ? "65534\n" : std::to_string(::geteuid()) + "\n");
}

TEST(ChildProcess, AChildItCannotSetUpIsReportedWithTheReason) {
  TempDir dir;
  try {
    ChildProcess({(dir.path() / "none").string()}, {.directory = dir.path() / "absent"});
    ADD_FAILURE() << "started";
  } catch (const std::system_error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot enter its directory for "), std::string::npos) << e.what();
    EXPECT_EQ(e.code().value(), ENOENT);
  }
  try {
    ChildProcess({(dir.path() / "none").string()});
    ADD_FAILURE() << "started";
  } catch (const std::system_error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot execute the program for "), std::string::npos) << e.what();
    EXPECT_EQ(e.code().value(), ENOENT);
  }
}

}  // namespace
}  // namespace hb::test
