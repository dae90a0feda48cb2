// The front door: homebooks [--books DIR] [--sound MODE] [COMMAND ...]. A
// command of commands/'s table runs and ends, help [COMMAND] prints the help;
// without one the full-screen program is asked for, on its books and with its
// sound.
#pragma once

#include <filesystem>
#include <optional>

#include "speaker/speaker.h"

namespace hb {

struct CommandLineOutcome {
  std::optional<int> status;          // a command's, or a usage error's, exit status
  std::filesystem::path books = ".";  // without one: the full-screen program on these books
  SoundMode sound = SoundMode::Auto;  // with this sound: --sound's, else HOMEBOOKS_SOUND's
};

// Parses the arguments and runs the command they name, or reports a usage
// error on standard error.
CommandLineOutcome runCommandLine(int argc, char** argv);

}  // namespace hb
