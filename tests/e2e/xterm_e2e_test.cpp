// homebooks in a real xterm on a virtual X display (Xvfb), its keys typed by
// xdotool as a user types them, so that the bytes are xterm's own: an Alt
// chord in an amount field is the PC's Alt chord, refused with one beep, and
// not a letter typed into the field. The beeps are the terminal's bell,
// counted in xterm's log of what the program sent it; the amount is read
// back from the record file the month is saved into.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/homebooks_session.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace hb::e2e {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;

// An X display of its own, the program in an xterm on it, and xdotool to
// type into that xterm.
class XtermSession {
 public:
  XtermSession() : books_(dir_.path() / "books") {
    fs::create_directories(books_);
    // Xvfb names the display it found free on its standard output.
    display_ = ":" + server_.readLine(kPatience).value_or("");
    const fs::path pidFile = dir_.path() / "pid";
    std::vector<std::string> environment = test::inheritedEnvironment();
    environment.push_back("DISPLAY=" + display_);
    environment.push_back("LC_ALL=C.UTF-8");
    environment.push_back("HOMEBOOKS_SOUND=bell");
    xterm_.emplace(std::vector<std::string>{HB_XTERM, "-geometry", "80x25", "-l", "-lf", log().string(), "-e",
                                                 "/bin/sh", "-c", "echo $$ > \"$0\"; exec \"$1\" --books \"$2\"",
                                                 pidFile.string(), HOMEBOOKS_PROGRAM, books_.string()},
                        test::ChildOptions{.environment = environment});
    waitUntil([&] { return fs::exists(pidFile) && fs::file_size(pidFile) > 0; });
    std::ifstream(pidFile) >> pid_;
    // The window takes the keys once it has the focus.
    window_ = xdotool({"search", "--sync", "--pid", std::to_string(xterm_->pid())});
    window_ = window_.substr(0, window_.find('\n'));
    xdotool({"windowfocus", "--sync", window_});
  }

  const fs::path& books() const { return books_; }

  // Keys by X key names ("alt+1", "Return"), typed as one step: the program
  // has read them and waits for the next key, or has ended.
  void step(const std::vector<std::string>& keys) {
    const long long before = bytesRead();
    std::vector<std::string> command = {"key", "--clearmodifiers", "--delay", "30"};
    command.insert(command.end(), keys.begin(), keys.end());
    xdotool(command);
    const bool taken = waitUntil([&] { return ended() || (bytesRead() > before && waitsForAKey()); });
    EXPECT_TRUE(taken) << "the program never took " << keys.front();
  }
  void waitForAKey() { EXPECT_TRUE(waitUntil([&] { return waitsForAKey(); })); }

  // The bells the program has rung: BEL bytes sent to the terminal.
  long bells() const {
    std::ifstream in(log(), std::ios::binary);
    return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\a');
  }
  bool ended() const { return !fs::exists("/proc/" + std::to_string(pid_) + "/stat") || procState() == 'Z'; }

 private:
  fs::path log() const { return dir_.path() / "xterm.log"; }

  std::string proc(const char* name) const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/" + name);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }
  char procState() const {
    const std::string stat = proc("stat");
    const std::size_t name = stat.rfind(')');
    return name == std::string::npos || name + 2 >= stat.size() ? 'Z' : stat[name + 2];
  }
  long long bytesRead() const {
    const std::string io = proc("io");
    const std::size_t at = io.find("rchar:");
    return at == std::string::npos ? 0 : std::atoll(io.c_str() + at + 6);
  }
  // As the tmux sessions see it: poll (system call 7) with no time limit.
  bool waitsForAKey() const {
    std::istringstream call(proc("syscall"));
    std::string number, fds, count, timeout;
    call >> number >> fds >> count >> timeout;
    return number == "7" && !timeout.empty() && (std::stoull(timeout, nullptr, 16) & 0xFFFFFFFFu) == 0xFFFFFFFFu;
  }

  std::string xdotool(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), HB_XDOTOOL);
    std::vector<std::string> environment = test::inheritedEnvironment();
    environment.push_back("DISPLAY=" + display_);
    test::ChildExit run = ChildProcess(arguments, {.environment = environment}).finish();
    EXPECT_EQ(run.status, 0) << "xdotool " << arguments[1] << ": " << run.out;
    return run.out;
  }

  static bool waitUntil(const std::function<bool()>& condition) {
    return waitFor(condition);
  }

 public:
  static bool waitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

 private:
  test::TempDir dir_{"hb-xterm"};
  fs::path books_;
  ChildProcess server_{{HB_XVFB, "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"},
                       {.errorsApart = true}};
  std::string display_;
  std::optional<ChildProcess> xterm_;
  std::string window_;
  int pid_ = 0;
};

// xterm sends Alt and a key as an 8-bit character unless the program asks
// it for Esc and the key: Alt+1 would be "±" typed into the field.
TEST(Xterm, AnAltChordInAnAmountFieldIsRefusedWithABeepAndTypesNothing) {
  XtermSession xterm;
  xterm.waitForAKey();  // the last opening screen
  for (const std::vector<std::string>& keys :
       {std::vector<std::string>{"x"}, {"3"}, {"3"}, {"1", "Return"}, {"9", "5", "Return"}, {"1"}, {"Return"}})
    xterm.step(keys);
  const long before = xterm.bells();
  xterm.step({"alt+1"});
  EXPECT_TRUE(XtermSession::waitFor([&] { return xterm.bells() > before; })) << "Alt+1 was not refused with a beep";
  EXPECT_EQ(xterm.bells(), before + 1);
  xterm.step({"5", "Return"});
  xterm.step({"Return"});
  xterm.step({"Return"});
  xterm.step({"E"});  // saved, the main menu
  xterm.step({"1"});
  EXPECT_TRUE(xterm.ended());
  EXPECT_EQ(test::readBytes(xterm.books() / kIncome.fileName()),
            test::recordFileBytes(kIncome.layout(), {{1995, "JANUARY", {5, 0, 0}, 5}}));
}

}  // namespace
}  // namespace hb::e2e
