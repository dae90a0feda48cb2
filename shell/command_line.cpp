#include "shell/command_line.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <span>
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

// Whether the line may ask for help, which names every command: a word
// that is help, or an option that holds an h (-h, --help, or -h among
// other single-letter options). In doubt, yes.
bool mayAskForHelp(std::span<char* const> words) {
  return std::any_of(words.begin(), words.end(), [](std::string_view word) {
    return word == "help" || (word.starts_with('-') && word.find('h') != std::string_view::npos);
  });
}

// The commands of commands/'s table as subcommands, and at a start only
// what the line needs of them: every command, when it may ask for help;
// else only those it names, as nothing but a name can make a word a
// command. And a command's options, arguments and help (its Command) are
// defined once the line is found to name it, or its help is asked for.
// Setting up every command at every start took most of a start's time.
class TableCommands {
 public:
  TableCommands(CLI::App& app, std::string& books, bool every, std::span<char* const> words) : books_(books) {
    for (const CommandEntry& entry : commandTable()) {
      if (!every && std::find(words.begin(), words.end(), entry.name) == words.end()) continue;
      CLI::App* sub = app.add_subcommand(std::string(entry.name), std::string(entry.summary));
      commands_.push_back({&entry, sub, nullptr});
      sub->preparse_callback([this, sub](std::size_t) { defined(*sub); });
    }
  }

  // The subcommand, defined now if it is one of the table's and was not yet.
  CLI::App& defined(CLI::App& sub) {
    for (Lazy& c : commands_)
      if (c.app == &sub) return define(c);
    return sub;
  }

  // The exit status of the command the line named; none without one.
  std::optional<int> runParsed(const std::filesystem::path& books) const {
    for (const Lazy& c : commands_)
      if (c.app->parsed()) return runCommand(*c.command, c.entry->name, books);
    return std::nullopt;
  }

 private:
  struct Lazy {
    const CommandEntry* entry;
    CLI::App* app;
    std::unique_ptr<Command> command;  // once defined
  };

  CLI::App& define(Lazy& c) {
    if (!c.command) {
      c.command = c.entry->make();
      c.command->define(*c.app);
      addBooksOption(*c.app, books_);
    }
    return *c.app;
  }

  std::string& books_;
  std::vector<Lazy> commands_;
};

// homebooks help [COMMAND]: what homebooks --help or COMMAND --help prints.
class HelpCommand {
 public:
  HelpCommand(CLI::App& app, TableCommands& table) : app_(app), table_(table) {
    for (CLI::App* command : app.get_subcommands({})) commands_.emplace(command->get_name(), command);
    help_ = app.add_subcommand("help", "What --help says, of the program or of COMMAND");
    commands_.emplace("help", help_);
    help_->preparse_callback([this](std::size_t) {
      help_->add_option("COMMAND", topic_, "A command")->type_name("")->check(oneOf(commands_));
    });
  }

  bool asked() const { return help_->parsed(); }

  int print() const {
    // The program's own help is made directly: asked of the program, CLI11
    // gives the help of the command parsed, which is this one.
    std::cout << (topic_.empty() ? app_.get_formatter()->make_help(&app_, app_.get_name(), CLI::AppFormatMode::Normal)
                                 : table_.defined(*commands_.at(topic_)).help(app_.get_name()));
    return std::cout.flush() ? kDone : kServiceFailed;
  }

 private:
  CLI::App& app_;
  TableCommands& table_;
  CLI::App* help_ = nullptr;
  std::map<std::string, CLI::App*> commands_;
  std::string topic_;
};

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
  const std::span<char* const> words(argv + std::min(argc, 1), argv + argc);
  const bool helpMayBeAsked = mayAskForHelp(words);
  TableCommands commands(app, books, helpMayBeAsked, words);
  std::optional<HelpCommand> help;
  if (helpMayBeAsked) help.emplace(app, commands);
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
  if (help && help->asked()) return {help->print()};
  if (const std::optional<int> status = commands.runParsed(books)) return {status};
  const std::optional<SoundMode> mode = soundOf(sound);
  if (!mode) return {kUsageError};
  return {std::nullopt, books, *mode};
}

}  // namespace hb
