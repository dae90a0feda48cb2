// screenshot: pictures of the program for its README, made by running the
// real program headless with typed keys over the built screen images, in a
// records directory of its own, and drawing the page it shows.
//
//   screenshot DIR   writes DIR/main-menu.svg, DIR/new-expense-month.svg
//                    and DIR/year-total.svg
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "shell/shell.h"
#include "tests/support/headless_backend.h"
#include "tools/screenshot/page_svg.h"

namespace hb::screenshot {
namespace {

// The day the main menu shows, the same in every run.
constexpr Date kToday{2025, 6, 14};

// A records directory for one run, removed after it.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "homebooks-screenshot-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Keys from the opening screens: any key passes them.
void passOpening(HeadlessBackend& keys) { keys.type("x"); }

// From the main menu (key 2 expense, 3 income) to the amounts of a new month.
void openNewMonth(HeadlessBackend& keys, char ledger, const char* code, const char* year) {
  keys.type(std::string{ledger, '3'});
  keys.typeLine(code);
  keys.typeLine(year);
  keys.type("1");
  keys.typeLine("");
}

void typeLines(HeadlessBackend& keys, std::initializer_list<const char*> lines) {
  for (const char* line : lines) keys.typeLine(line);
}

void mainMenu(HeadlessBackend& keys) { passOpening(keys); }

// Seven amounts typed and the eighth half way.
void newExpenseMonth(HeadlessBackend& keys) {
  passOpening(keys);
  openNewMonth(keys, '2', "6", "2025");
  typeLines(keys, {"850", "64.20", "38.75", "21.40", "39.99", "27.50", "412.36"});
  keys.type("58.9");
}

// Two expense months of 2025 saved, then the second looked up and corrected:
// 4444 in groceries (field 7) opens the year total of groceries.
void yearTotal(HeadlessBackend& keys) {
  passOpening(keys);
  openNewMonth(keys, '2', "4", "2025");
  typeLines(keys, {"850", "71.10", "80.25", "21.40", "39.99", "27.50", "398.12", "45", "120", "86.30", "0", "35",
                   "0", "22", "64.80", "0", "12.50"});
  keys.type("S");
  keys.typeLine("5");
  keys.typeLine("2025");
  keys.type("1");
  keys.typeLine("");
  typeLines(keys, {"850", "66.40", "52.10", "21.40", "39.99", "27.50", "427.85", "18.60", "140", "86.30", "59.95",
                   "0", "0", "48", "91.20", "25", "0"});
  keys.type("E");
  keys.type("24");
  keys.typeLine("2025");
  keys.type("1");
  keys.typeLine("");
  keys.press(Key::extended(scan::kRight));
  keys.type("A");
  keys.typeLine("");
  typeLines(keys, {"", "", "", "", "", "", "4444"});
}

struct Shot {
  const char* file;
  const char* title;
  void (*script)(HeadlessBackend&);
};

constexpr Shot kShots[] = {
    {"main-menu.svg", "homebooks: the main menu", mainMenu},
    {"new-expense-month.svg", "homebooks: a new expense month being typed", newExpenseMonth},
    {"year-total.svg", "homebooks: a correction with the year total of groceries", yearTotal},
};

// Runs the program until its keys run out and returns the picture of what
// it then shows.
std::string take(const Shot& shot, const std::filesystem::path& screens) {
  ScratchDirectory records;
  HeadlessBackend keys;
  keys.setDate(kToday);
  shot.script(keys);
  Console console(keys);
  ScreenLibrary library({screens});
  Services services{console, library, records.path()};
  try {
    runProgram(services);
  } catch (const ScriptExhausted&) {
    return pageSvg(keys.shown(), keys.caret(), shot.title);
  }
  throw std::runtime_error(std::string(shot.file) + ": the program ended before its keys ran out");
}

void write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error(file.string() + ": cannot write");
}

}  // namespace
}  // namespace hb::screenshot

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: screenshot DIR\n");
    return 64;
  }
  try {
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    for (const auto& shot : hb::screenshot::kShots) {
      hb::screenshot::write(out / shot.file, hb::screenshot::take(shot, HOMEBOOKS_BUILT_SCREENS));
      std::printf("%s\n", (out / shot.file).c_str());
    }
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "screenshot: %s\n", failure.what());
    return 1;
  }
}
