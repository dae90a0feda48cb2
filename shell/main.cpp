// homebooks: household bookkeeping in two ledgers of months, kept in the
// record files of a directory. Without arguments it is the full-screen
// program on the current directory; with them, the command line decides.
#include <clocale>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "commands/command_line.h"
#include "console/service_failure.h"
#include "forms/books_in_use.h"
#include "terminal/terminal_backend.h"
#include "shell/shell.h"

namespace {

// Exit statuses: 1 the terminal cannot run the program, 2 a service failed.
constexpr int kNoTerminal = 1;
constexpr int kServiceFailed = 2;

void report(const char* what) { std::fprintf(stderr, "homebooks: %s\n", what); }

int runFullScreen(const std::filesystem::path& books) {
  int interruptedBy = 0;
  try {
    hb::TerminalBackend terminal;
    try {
      hb::Console console(terminal);
      hb::ScreenLibrary screens = hb::ScreenLibrary::forProgram(".");
      hb::BooksInUse booksInUse(console);
      hb::Services services{console, screens, books, &booksInUse};
      hb::runProgram(services);
      terminal.restore();
      return 0;
    } catch (const hb::Interrupted& signal) {
      terminal.restore();
      interruptedBy = signal.signal;
    } catch (const std::exception& failure) {
      terminal.restore();
      report(failure.what());
      return kServiceFailed;
    }
  } catch (const hb::TerminalUnavailable& reason) {
    report(reason.what());
    return kNoTerminal;
  }
  // End by the signal that asked us to, as the shell expects.
  std::signal(interruptedBy, SIG_DFL);
  std::raise(interruptedBy);
  return 128 + interruptedBy;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  // A write past the file size limit (ulimit -f) then fails with EFBIG and
  // the save is undone and reported, where the signal would end the program
  // in the middle of the write with the terminal left raw.
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc <= 1) return runFullScreen(".");
  const hb::commands::CommandLineOutcome outcome = hb::commands::runCommandLine(argc, argv);
  return outcome.status ? *outcome.status : runFullScreen(outcome.books);
}
