#include "shell/command_line.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commands/arguments.h"
#include "commands/command_table.h"
#include "commands/conflict_copies.h"
#include "commands/escape.h"
#include "console/exit_status.h"

namespace hb {
namespace {

// The help's own lines are broken to fit an 80-column terminal.
constexpr const char* kDescription =
    "homebooks: household bookkeeping in two ledgers of months, income and expenses,\n"
    "kept in the record files INCOME.REC and EXPENSE.REC. Without a command it is\n"
    "the full-screen program; a command reads the books and ends. Only import,\n"
    "merge and restore write a record file, replacing a ledger.";

CLI::Validator soundModeWord() {
  std::string words;
  for (const SoundModeWord& w : kSoundModeWords) words += (words.empty() ? "" : ", ") + std::string(w.word);
  return CLI::Validator(
      [words](std::string& word) { return parseSoundMode(word) ? std::string() : word + " is not one of " + words; },
      "", "");
}

// The books are the program's and every command's: --books is taken before
// the command or after it.
void addBooksOption(CLI::App& app, std::string& books) {
  app.add_option("--books", books, "Where INCOME.REC and EXPENSE.REC are (default: .)")
      ->type_name("DIR")
      ->check(existingDirectory());
}

// "HOMEBOOKS_SOUND must be auto, audio, bell or off", from the modes' words.
std::string soundUsage() {
  std::string usage = "HOMEBOOKS_SOUND must be ";
  for (std::size_t i = 0; i < kSoundModeWords.size(); ++i) {
    if (i > 0) usage += i + 1 < kSoundModeWords.size() ? ", " : " or ";
    usage += kSoundModeWords[i].word;
  }
  return usage;
}

// --sound's mode, else HOMEBOOKS_SOUND's: unset or empty, that is auto; a
// word that is none of the modes' is a usage error.
std::optional<SoundMode> soundOf(const std::string& option) {
  if (!option.empty()) return parseSoundMode(option);
  const char* word = std::getenv("HOMEBOOKS_SOUND");
  if (word == nullptr || *word == '\0') return SoundMode::Auto;
  if (auto mode = parseSoundMode(word)) return mode;
  std::fprintf(stderr, "homebooks: %s\n", soundUsage().c_str());
  return std::nullopt;
}

// homebooks help [COMMAND]: what homebooks --help or COMMAND --help prints.
class HelpCommand {
 public:
  explicit HelpCommand(CLI::App& app) : app_(app) {
    for (CLI::App* command : app.get_subcommands({})) commands_.emplace(command->get_name(), command);
    help_ = app.add_subcommand("help", "What --help says, of the program or of COMMAND");
    commands_.emplace("help", help_);
    help_->add_option("COMMAND", topic_, "A command")->type_name("")->check(oneOf(commands_));
  }

  bool asked() const { return help_->parsed(); }

  int print() const {
    // The program's own help is made directly: asked of the program, CLI11
    // gives the help of the command parsed, which is this one.
    std::cout << (topic_.empty() ? app_.get_formatter()->make_help(&app_, app_.get_name(), CLI::AppFormatMode::Normal)
                                 : commands_.at(topic_)->help(app_.get_name()));
    return std::cout.flush() ? kDone : kServiceFailed;
  }

 private:
  CLI::App& app_;
  CLI::App* help_ = nullptr;
  std::map<std::string, CLI::App*> commands_;
  std::string topic_;
};

// Every command but check, which names each, says in one line that a sync
// engine left conflict copies of a ledger beside the books.
int runCommand(Command& command, std::string_view name, const std::filesystem::path& books) {
  Output output(STDOUT_FILENO, stderr);
  try {
    if (name != "check")
      if (const std::string note = conflictCopiesNote(books); !note.empty()) output.note(note);
    const int status = command.run(books, output);
    output.finish();
    return status;
  } catch (const std::exception& failure) {
    output.note(failure.what());
    return kServiceFailed;
  }
}

}  // namespace

CommandLineOutcome runCommandLine(int argc, char** argv) {
  CLI::App app(kDescription, "homebooks");
  app.footer(kExitStatusHelp);
  app.set_version_flag("--version", "homebooks " HOMEBOOKS_VERSION);
  app.require_subcommand(0, 1);
  std::string books = ".";
  std::string sound;
  addBooksOption(app, books);
  app.add_option("--sound", sound, "auto, audio, bell or off (else HOMEBOOKS_SOUND)")
      ->type_name("MODE")
      ->check(soundModeWord());
  struct Defined {
    CLI::App* app;
    std::unique_ptr<Command> command;
  };
  std::vector<Defined> defined;
  for (const CommandEntry& entry : commandTable()) {
    CLI::App* sub = app.add_subcommand(std::string(entry.name), std::string(entry.summary));
    defined.push_back({sub, entry.make()});
    defined.back().command->define(*sub);
    addBooksOption(*sub, books);
  }
  const HelpCommand help(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and the version are printed on standard output and end well.
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return {app.exit(e)};
    // The message may quote what was typed: no control byte of it reaches the terminal.
    std::cerr << "homebooks: " << printable(e.what())
              << "\nRun homebooks --help for the commands and their options.\n";
    return {kUsageError};
  }
  if (help.asked()) return {help.print()};
  for (Defined& d : defined)
    if (d.app->parsed()) return {runCommand(*d.command, d.app->get_name(), books)};
  const std::optional<SoundMode> mode = soundOf(sound);
  if (!mode) return {kUsageError};
  return {std::nullopt, books, *mode};
}

}  // namespace hb
