// homebooks: household bookkeeping in two ledgers of months, kept in the
// record files of the current directory. HOMEBOOKS_SOUND chooses how it
// sounds.
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "console/service_failure.h"
#include "terminal/terminal_backend.h"
#include "shell/shell.h"

namespace {

// Exit statuses: 1 the terminal cannot run the program, 2 a service failed,
// 64 a usage error.
constexpr int kNoTerminal = 1;
constexpr int kServiceFailed = 2;
constexpr int kUsageError = 64;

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

}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  const std::optional<hb::SoundMode> sound = soundFromEnvironment();
  if (!sound) {
    report(soundUsage().c_str());
    return kUsageError;
  }
  int interruptedBy = 0;
  try {
    hb::TerminalBackend terminal(*sound);
    try {
      hb::Console console(terminal);
      hb::ScreenLibrary screens = hb::ScreenLibrary::forProgram(".");
      hb::Services services{console, screens, "."};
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
