// Runs a built program on a real terminal for the end-to-end tests: a private
// tmux server with one pane of a fixed size, keys sent as a user types them,
// the screen read back as text (and with colours), and the program's exit
// status and the terminal modes it left behind.
//
//   TmuxSession session({.program = HOMEBOOKS_PROGRAM});
//   // put record files or screen images into session.directory() here
//   session.start();
//   ASSERT_TRUE(session.waitForText("1", 4, 62)) << session.dump();
//   session.type("1");
//   EXPECT_EQ(session.waitForExit(), 0);
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/cell_look.h"
#include "tests/support/temp_dir.h"

namespace hb::e2e {

using namespace std::chrono_literals;

// Long enough for a loaded machine or a sanitizer build; waits end as soon as
// what they wait for is there.
inline constexpr std::chrono::milliseconds kPatience = 10s;

struct SessionOptions {
  std::string program;  // path of the program to run
  std::vector<std::string> arguments;
  int width = 80;
  int height = 25;
  std::string term = "tmux-256color";
  std::string locale = "C.UTF-8";
  std::vector<std::string> environment;  // more NAME=value for the program
  // Where the program runs, another session's directory for two programs
  // on one set of files; empty: a fresh directory of the session's own.
  std::filesystem::path directory;
};

struct Cursor {
  int row = 0;  // from 1, like the page
  int col = 0;
  bool visible = false;
  friend bool operator==(const Cursor&, const Cursor&) = default;
};

class TmuxSession {
 public:
  // Makes a fresh temporary directory for the program to run in, unless
  // the options name one; the program starts with start().
  explicit TmuxSession(SessionOptions options);
  // Ends the tmux server with whatever still runs in it and removes the
  // directory.
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The program's current directory, empty until a test puts files there.
  const std::filesystem::path& directory() const { return work_; }

  void start();

  // Text typed as it stands (UTF-8).
  void type(std::string_view text);
  // tmux key names, one key each: "Enter", "Left", "F1", "BSpace", "C-c".
  void press(std::initializer_list<std::string_view> keys);
  // The text as one paste, the way a terminal delivers a clipboard: all of
  // it at once, as fast as the program reads. Marked, it comes between the
  // paste brackets when the program has asked the terminal for them.
  void paste(std::string_view text, bool marked = false);
  void resize(int width, int height);

  // The rows of the pane as UTF-8, one glyph per cell, trailing blanks kept.
  std::vector<std::string> screen() const;
  // length cells from (row, col), both counted from 1.
  std::string textAt(int row, int col, int length) const;
  std::string rowText(int row) const { return textAt(row, 1, width_); }
  // The pane with the escape sequences of its colours and attributes.
  std::vector<std::string> screenWithColours() const;
  CellLook lookAt(int row, int col) const;
  Cursor cursor() const;
  // Whether the program has left the alternate screen on.
  bool alternateScreen() const;
  // Whether the program has left the keypad or the cursor keys in their
  // application mode (terminfo smkx without its rmkx).
  bool keypadTransmit() const;
  // The bells the terminal has rung so far. Bells that come in one burst
  // count once, as tmux hears them.
  int bells() const;

  // Poll the pane until the condition holds; false on timeout.
  bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kPatience) const;
  bool waitForText(std::string_view text, int row, int col, std::chrono::milliseconds timeout = kPatience) const;
  // The text anywhere on the pane.
  bool waitForText(std::string_view text, std::chrono::milliseconds timeout = kPatience) const;

  // The exit status as a shell reports it (128 + n after signal n), or none
  // if the program still runs when the time is up.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = kPatience) const;
  // The program's process id, once it runs.
  int pid() const;
  void signal(int signo) const;

  // `stty -a` in the pane before the program started and after it ended,
  // without its first line (speed and size).
  std::string terminalModesBefore() const;
  std::string terminalModesAfter() const;

  // The pane with row numbers, for failure messages.
  std::string dump() const;

 private:
  std::string tmux(std::vector<std::string> arguments) const;
  std::string target() const { return "hb:0.0"; }

  SessionOptions options_;
  test::TempDir base_;          // the server's socket, the wrapper's notes
  std::filesystem::path work_;  // the program's directory, base_/work unless the options name one
  int width_;
  bool started_ = false;
};

// A program run with standard input from /dev/null and its output and
// errors into a pipe: how it behaves when there is no terminal.
struct Finished {
  int status = 0;  // as a shell reports it
  std::string output;
};
Finished runWithoutTerminal(const std::vector<std::string>& argv);

}  // namespace hb::e2e
