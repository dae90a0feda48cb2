// homebooks: household bookkeeping in two ledgers of months, kept in the
// record files of a directory. The front door (command_line.h) runs a
// command, or asks for the full-screen program, which main puts on the real
// terminal.
#include <clocale>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "console/exit_status.h"
#include "console/service_failure.h"
#include "forms/books_in_use.h"
#include "terminal/terminal_backend.h"
#include "shell/command_line.h"
#include "shell/shell.h"

namespace {

void report(const char* what) { std::fprintf(stderr, "homebooks: %s\n", what); }

int runFullScreen(const std::filesystem::path& books, hb::SoundMode sound) {
  // Only the character set is the user's: the terminal's glyphs (ncursesw's
  // wide characters) follow it. Numbers are written and read with a point
  // whatever the user's language, as the books hold them. The commands
  // need no locale but report's text, which loads the character set where
  // it asks for it: not at every start.
  std::setlocale(LC_CTYPE, "");
  int interruptedBy = 0;
  try {
    hb::TerminalBackend terminal(sound);
    try {
      hb::Console console(terminal);
      hb::ScreenLibrary screens = hb::ScreenLibrary::forProgram(".");
      hb::BooksInUse booksInUse(console);
      hb::Services services{console, screens, books, &booksInUse};
      hb::runProgram(services);
      terminal.restore();
      return hb::kDone;
    } catch (const hb::Interrupted& signal) {
      terminal.restore();
      interruptedBy = signal.signal;
    } catch (const std::exception& failure) {
      terminal.restore();
      report(failure.what());
      return hb::kServiceFailed;
    }
  } catch (const hb::TerminalUnavailable& reason) {
    report(reason.what());
    return hb::kNoTerminal;
  }
  // End by the signal that asked us to, as the shell expects.
  std::signal(interruptedBy, SIG_DFL);
  std::raise(interruptedBy);
  return 128 + interruptedBy;
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file size limit (ulimit -f) then fails with EFBIG and
  // the save is undone and reported, where the signal would end the program
  // in the middle of the write with the terminal left raw.
  std::signal(SIGXFSZ, SIG_IGN);
  const hb::CommandLineOutcome outcome = hb::runCommandLine(argc, argv);
  return outcome.status ? *outcome.status : runFullScreen(outcome.books, outcome.sound);
}
