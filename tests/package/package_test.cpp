// The Debian package as a user gets it: what it holds and needs, and the
// program unpacked from it, run from an empty directory on a real terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/homebooks_session.h"
#include "tests/support/fixture.h"

namespace hb::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kUnpacked = fs::path(HOMEBOOKS_PACKAGE_DIR) / "root";
const fs::path kProgram = kUnpacked / "usr/bin/homebooks";

fs::path packageFile() {
  for (const auto& entry : fs::directory_iterator(HOMEBOOKS_PACKAGE_DIR))
    if (entry.path().extension() == ".deb") return entry.path();
  throw std::runtime_error("no package in " HOMEBOOKS_PACKAGE_DIR);
}

std::string dpkgDeb(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), HB_DPKG_DEB);
  const Finished done = runWithoutTerminal(arguments);
  EXPECT_EQ(done.status, 0) << done.output;
  return done.output;
}

TEST(Package, HoldsTheProgramItsImagesManualDesktopEntryCompletionAndDocuments) {
  const std::string contents = dpkgDeb({"--contents", packageFile().string()});
  std::vector<std::string> expected = {"./usr/bin/homebooks",
                                       "./usr/share/man/man1/homebooks.1.gz",
                                       "./usr/share/applications/homebooks.desktop",
                                       "./usr/share/bash-completion/completions/homebooks",
                                       "./usr/share/doc/homebooks/README.md",
                                       "./usr/share/doc/homebooks/doc/screenshots/main-menu.svg",
                                       "./usr/share/doc/homebooks/doc/commands.md",
                                       "./usr/share/doc/homebooks/copyright"};
  for (const char* screen : test::kScreenNames) expected.push_back(std::string("./usr/share/homebooks/screens/") + screen);
  for (const std::string& file : expected) EXPECT_NE(contents.find(" " + file + "\n"), std::string::npos) << file;
}

// dpkg-shlibdeps has named the packages of the libraries the program links
// shared, ALSA's is named for the first sound's load; ncursesw is linked in,
// and so is the C++ runtime but under the sanitizers.
TEST(Package, DependsOnThePackagesOfTheLibrariesItLinksShared) {
  const std::string depends = dpkgDeb({"--field", packageFile().string(), "Depends"});
  std::vector<const char*> shared = {"libc6", "libasound2"};
  std::vector<const char*> linkedIn = {"libncursesw", "libtinfo"};
  (HOMEBOOKS_CXX_RUNTIME_LINKED_IN ? linkedIn : shared).push_back("libstdc++");
  for (const char* library : shared)
    EXPECT_NE(depends.find(library), std::string::npos) << library << " missing from: " << depends;
  for (const char* library : linkedIn)
    EXPECT_EQ(depends.find(library), std::string::npos) << library << " in: " << depends;
}

TEST(Package, TheUnpackedProgramReachesTheMainMenuFromAnEmptyDirectory) {
  SessionOptions options;
  options.program = kProgram.string();
  Homebooks app(options);
  ASSERT_TRUE(fs::is_empty(app.directory()));
  ASSERT_TRUE(app.startAtMainMenu()) << app.dump();
  EXPECT_EQ(app.textAt(1, 1, 14), " \u2261 homebooks \u2502") << app.dump();  // the packaged main menu
  app.type("1");
  EXPECT_EQ(app.waitForExit(), 0) << app.dump();
}

// A program copied on its own has no images beside it: it says where it
// looked, in order, and how to put them there.
TEST(Package, AProgramCopiedOnItsOwnNamesEveryDirectoryItLookedIn) {
  if (fs::exists(HOMEBOOKS_INSTALLED_SCREENS)) GTEST_SKIP() << "images are installed in " HOMEBOOKS_INSTALLED_SCREENS;
  test::TempDir alone;
  fs::copy_file(kProgram, alone.path() / "homebooks");
  SessionOptions options;
  options.program = (alone.path() / "homebooks").string();
  options.width = 100;  // the report's lines are not wrapped
  Homebooks app(options);
  app.start();
  ASSERT_EQ(app.waitForExit(), 2) << app.dump();
  const std::vector<std::string> expected = {
      "homebooks: ADVER.001: cannot load screen image: No such file or directory in any of:",
      "  " + app.directory().string(),
      "  " + (alone.path() / "screens").string(),
      "  " + (alone.path().parent_path() / "share/homebooks/screens").string(),
      "  " HOMEBOOKS_INSTALLED_SCREENS,
      "Install the screen images with homebooks (cmake --install, or its package),",
      "or put them into one of these directories."};
  std::vector<std::string> shown;
  for (const std::string& row : app.screen())
    if (const auto end = row.find_last_not_of(' '); end != std::string::npos) shown.push_back(row.substr(0, end + 1));
  EXPECT_EQ(shown, expected) << app.dump();
}

}  // namespace
}  // namespace hb::e2e
