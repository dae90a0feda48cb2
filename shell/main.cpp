// homebooks: household bookkeeping in two ledgers of months, kept in the
// record files of a directory. Without arguments it is the full-screen
// program on the current directory; with them, the command line decides.
// The full-screen program's sound is --sound's, else HOMEBOOKS_SOUND's.
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "commands/command_line.h"
#include "commands/commands.h"
#include "console/service_failure.h"
#include "forms/books_in_use.h"
#include "terminal/terminal_backend.h"
#include "shell/shell.h"

namespace {

// Exit statuses: 1 the terminal cannot run the program, 2 a service failed,
// 64 a usage error.
constexpr int kNoTerminal = 1;
constexpr int kServiceFailed = 2;

void report(const char* what) { std::fprintf(stderr, "homebooks: %s\n", what); }

// Unset or empty, HOMEBOOKS_SOUND is auto; a word that is none of the
// modes' is nothing.
std::optional<hb::SoundMode> soundFromEnvironment() {
  const char* word = std::getenv("HOMEBOOKS_SOUND");
  if (word == nullptr || *word == '\0') return hb::SoundMode::Auto;
  return hb::parseSoundMode(word);
}

// "HOMEBOOKS_SOUND must be auto, audio, bell or off", from the modes' words.
std::string soundUsage() {
  std::string usage = "HOMEBOOKS_SOUND must be ";
  for (std::size_t i = 0; i < hb::kSoundModeWords.size(); ++i) {
    if (i > 0) usage += i + 1 < hb::kSoundModeWords.size() ? ", " : " or ";
    usage += hb::kSoundModeWords[i].word;
  }
  return usage;
}

int runFullScreen(const std::filesystem::path& books, std::optional<hb::SoundMode> chosen) {
  const std::optional<hb::SoundMode> sound = chosen ? chosen : soundFromEnvironment();
  if (!sound) {
    report(soundUsage().c_str());
    return hb::commands::kUsageError;
  }
  int interruptedBy = 0;
  try {
    hb::TerminalBackend terminal(*sound);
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
  if (argc <= 1) return runFullScreen(".", std::nullopt);
  const hb::commands::CommandLineOutcome outcome = hb::commands::runCommandLine(argc, argv);
  return outcome.status ? *outcome.status : runFullScreen(outcome.books, outcome.sound);
}
