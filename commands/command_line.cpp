/*
 * Turns the command line into either a command run to its exit status or the settings for the
 * full-screen program. The parser is set up first, its options bound to the fields of one
 * Arguments object and its validators refusing a bad word before any command runs. The subcommand
 * that was parsed is then run with those fields. Because the parser holds references, the
 * Arguments and the format maps must outlive the parse.
 */
#include "commands/command_line.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "commands/commands.h"
#include "commands/escape.h"
#include "records/ledger_layouts.h"

namespace hb::commands {
namespace {

// The help's own lines are broken to fit an 80-column terminal.
constexpr const char* kDescription =
    "homebooks: household bookkeeping in two ledgers of months, income and expenses,\n"
    "kept in the record files INCOME.REC and EXPENSE.REC. Without a command it is\n"
    "the full-screen program; a command reads the books and ends. Only import\n"
    "writes a record file, replacing a ledger; no other makes a missing one.";

constexpr const char* kExitStatuses =
    "Exit status: 0 done; 1 check found something, import refused its CSV, or the\n"
    "full-screen program found no terminal it can run on; 2 a file or the output\n"
    "could not be read or written; 64 a usage error.";

// The keys serve twice, as the words the validator accepts and as what runParsed looks up with
// at(), so a word that passed is sure to be found. A default in Arguments is not validated and
// must be one of the keys as well.
const std::map<std::string, ReportFormat> kReportFormats = {
    {"text", ReportFormat::Text}, {"csv", ReportFormat::Csv}, {"html", ReportFormat::Html}};
const std::map<std::string, ExportFormat> kExportFormats = {
    {"csv", ExportFormat::Csv}, {"json", ExportFormat::Json}, {"journal", ExportFormat::Journal}};

// Validators that say what is wrong in a sentence and add nothing to the
// option's name in the help.
// A path that names what is: refused as "not a KIND" or "no such KIND".
CLI::Validator existing(const char* kind, bool (*is)(const std::filesystem::path&, std::error_code&)) {
  // The parser takes an empty string as acceptance and any other as the reason for refusing.
  return CLI::Validator(
      [kind, is](std::string& path) {
        std::error_code error;
        // Asked with an error code, so a path that cannot be examined is refused in a sentence
        // instead of throwing out of the parser.
        if (is(path, error)) return std::string();
        // The second look only picks the wording: a regular file given where a directory is wanted
        // is "not a directory", a path with nothing at it "no such directory".
        return (std::filesystem::exists(path, error) ? "not a " : "no such ") + std::string(kind) + ": " + path;
      },
      "", "");
}

// The library function has several overloads; the pointer type that existing takes selects the one
// with an error code.
CLI::Validator existingDirectory() { return existing("directory", std::filesystem::is_directory); }
CLI::Validator existingFile() { return existing("file", std::filesystem::is_regular_file); }

CLI::Validator ledgerName(const char* orBoth) {
  // Only the pointer orBoth is captured, so its text must live as long as the validator; the
  // callers here pass literals. It ends the sentence, as in "give income or expense, or nothing
  // for both".
  return CLI::Validator(
      [orBoth](std::string& name) {
        return name == kIncomeLedger.name || name == kExpenseLedger.name
                   ? std::string()
                   : name + " is no ledger: give income or expense" + orBoth;
      },
      "", "");
}

CLI::Validator wholeYear() {
  return CLI::Validator(
      [](std::string& text) {
        int year = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), year);
        // from_chars stops at the first character that does not fit, so the end is compared too:
        // "2026x" is refused for its x, "99999999999" for not fitting an int, and "0" and "-5" by
        // the last test.
        if (error == std::errc() && end == text.data() + text.size() && year > 0) return std::string();
        return text + " is not a year: give it as a whole number above 0, such as 2026";
      },
      "", "");
}

CLI::Validator soundModeWord() {
  // Built from the same table of words that names the modes, so the refusal lists a new mode
  // without a change here.
  std::string words;
  for (const SoundModeWord& w : kSoundModeWords) words += (words.empty() ? "" : ", ") + std::string(w.word);
  return CLI::Validator(
      [words](std::string& word) { return parseSoundMode(word) ? std::string() : word + " is not one of " + words; },
      "", "");
}

template <class Format>
CLI::Validator oneOf(const std::map<std::string, Format>& formats) {
  // A map is walked in the order of its keys, not of its initializer: the report formats are
  // listed as "csv, html, text".
  std::string names;
  for (const auto& [name, format] : formats) names += (names.empty() ? "" : ", ") + name;
  // The map is captured by reference and must outlive the parser, which the constants above do;
  // names is local to this function and so is copied in.
  return CLI::Validator(
      [&formats, names](std::string& text) {
        return formats.count(text) != 0 ? std::string() : text + " is not one of " + names;
      },
      "", "");
}

// Called for the program and again for each subcommand with the same string, so --books may stand
// before or after the command's name.
void addBooksOption(CLI::App& app, std::string& books) {
  app.add_option("--books", books, "Where INCOME.REC and EXPENSE.REC are (default: .)")
      ->type_name("DIR")
      ->check(existingDirectory());
}

// The values set here are the defaults the help speaks of. An empty year or ledger means none was
// given: the report then covers every year, and the export both ledgers. One object serves all the
// commands, so export and import share ledger, which is harmless as only one of them can be given.
struct Arguments {
  std::string books = ".";
  std::string year;
  std::string reportFormat = "text";
  std::string ledger;
  std::string exportFormat = "csv";
  std::string backupDirectory;
  std::string csvFile;
  bool dryRun = false;
  bool force = false;
  std::string sound;
};

// The subcommands belong to the CLI::App that made them: these pointers are good only while it
// lives.
struct Commands {
  CLI::App* report;
  CLI::App* exportRecords;
  CLI::App* check;
  CLI::App* backup;
  CLI::App* importRecords;
};

// Binds the options to the fields of a by reference and runs nothing; the fields are filled later,
// by the parse.
Commands defineCommands(CLI::App& app, Arguments& a) {
  Commands c{};
  c.report = app.add_subcommand("report", "A year by category and month, or every year");
  c.report->footer(
      "With YEAR: the income and expense tables (categories by months, and the year),\n"
      "each month's totals and income less expenses, and a chart of the months.\n"
      "Without: one line for each year the books hold. A month recorded more than\n"
      "once is added up and marked *. Text has colour only on a terminal, and not\n"
      "when NO_COLOR is set.");
  c.report->add_option("YEAR", a.year, "The year as stored (26 is not 2026)")
      ->type_name("")
      ->check(wholeYear());
  c.report->add_option("--format", a.reportFormat, "text (default), csv or html")
      ->type_name("FORMAT")
      ->check(oneOf(kReportFormats));
  addBooksOption(*c.report, a.books);

  c.exportRecords = app.add_subcommand("export", "Every recorded month as CSV, JSON or a journal");
  c.exportRecords->footer(
      "Both ledgers unless one is named, in record order. A record whose year or\n"
      "month cannot be a date is a comment in the journal, and named on standard\n"
      "error. The journal is for hledger and the programs that read its format.");
  c.exportRecords->add_option("LEDGER", a.ledger, "income or expense (default: both)")
      ->type_name("")
      ->check(ledgerName(", or nothing for both"));
  c.exportRecords->add_option("--format", a.exportFormat, "csv (default), json or journal")
      ->type_name("FORMAT")
      ->check(oneOf(kExportFormats));
  addBooksOption(*c.exportRecords, a.books);

  c.check = app.add_subcommand("check", "What is wrong or suspicious in the record files");
  c.check->footer(
      "One line each, with the file and the record number. It changes nothing.\n"
      "Exit status 0 when nothing is found, 1 when something is.");
  addBooksOption(*c.check, a.books);

  c.backup = app.add_subcommand("backup", "Copies of both record files, dated, into DIR");
  c.backup->footer(
      "The two record files are the whole books: to restore a copy, copy it back as\n"
      "INCOME.REC or EXPENSE.REC while homebooks is not running.");
  c.backup->add_option("DIR", a.backupDirectory, "The directory the copies go to")
      ->type_name("")
      ->required()
      ->check(existingDirectory());
  addBooksOption(*c.backup, a.books);

  c.importRecords = app.add_subcommand("import", "Replaces a ledger with the months of a CSV");
  c.importRecords->footer(
      "FILE is a CSV as export LEDGER writes it, edited in a spreadsheet: a year\n"
      "mended, a month removed or added. Every row is checked first, and a bad one\n"
      "stops it before anything is written. It says what changes, and keeps the old\n"
      "file beside the new, dated as backup dates its copies. Exit status 1 when\n"
      "FILE is refused.");
  // Required here, though export lets it be left out: import replaces a ledger, so it has to be
  // told which.
  c.importRecords->add_option("LEDGER", a.ledger, "income or expense")
      ->type_name("")
      ->required()
      ->check(ledgerName(""));
  // Positional words are filled in the order they are defined, so this must stay after LEDGER for
  // "import income months.csv" to be read rightly.
  c.importRecords->add_option("FILE", a.csvFile, "The CSV")->type_name("")->required()->check(existingFile());
  c.importRecords->add_flag("--dry-run", a.dryRun, "Say what would change, and write nothing");
  c.importRecords->add_flag("--force", a.force, "Even if the ledger has changed since the export");
  addBooksOption(*c.importRecords, a.books);
  return c;
}

int runParsed(const Commands& c, const Arguments& a) {
  // Made ahead of the try so that the handler can still write its note through it.
  Output output(stdout, stderr);
  try {
    if (c.report->parsed()) {
      // wholeYear has already read this text whole as an int above 0, so stoi neither throws nor
      // overflows.
      const std::optional<int> year = a.year.empty() ? std::nullopt : std::optional(std::stoi(a.year));
      return runReport(a.books, year, kReportFormats.at(a.reportFormat), output);
    }
    if (c.exportRecords->parsed()) return runExport(a.books, a.ledger, kExportFormats.at(a.exportFormat), output);
    if (c.check->parsed()) return runCheck(a.books, output);
    if (c.importRecords->parsed()) return runImport(a.books, a.ledger, a.csvFile, {a.dryRun, a.force}, output);
    // Reached once the four others are ruled out, which leaves backup. A new command needs its own
    // test above this line, or it would run as a backup.
    return runBackup(a.books, a.backupDirectory, output);
  } catch (const std::exception& failure) {
    // Whatever standard exception a command lets out ends as a note and one exit status, so a
    // failure of the files never leaves the program as an uncaught exception.
    output.note(failure.what());
    return kServiceFailed;
  }
}

}  // namespace

CommandLineOutcome runCommandLine(int argc, char** argv) {
  CLI::App app(kDescription, "homebooks");
  app.footer(kExitStatuses);
  // The two literals are joined as the file is compiled, so HOMEBOOKS_VERSION must be defined as a
  // quoted string.
  app.set_version_flag("--version", "homebooks " HOMEBOOKS_VERSION);
  // None is allowed, as that asks for the full-screen program; two on one line are a usage error.
  app.require_subcommand(0, 1);
  Arguments arguments;
  addBooksOption(app, arguments.books);
  app.add_option("--sound", arguments.sound, "auto, audio, bell or off (else HOMEBOOKS_SOUND)")
      ->type_name("MODE")
      ->check(soundModeWord());
  const Commands commands = defineCommands(app, arguments);
  try {
    // The validators run in here. A request for help or the version also leaves by the exception,
    // with a success code, which is why the handler looks at the code first.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and the version are printed on standard output and end well.
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return {app.exit(e), ".", std::nullopt};
    // The message may quote what was typed: no control byte of it reaches the terminal.
    std::cerr << "homebooks: " << printable(e.what()) << "\nRun homebooks --help for the commands and their options.\n";
    return {kUsageError, ".", std::nullopt};
  }
  // No exit status tells the caller that nothing has run yet, and that the full-screen program is
  // to start with these books and this sound mode.
  if (app.get_subcommands().empty()) return {std::nullopt, arguments.books, parseSoundMode(arguments.sound)};
  return {runParsed(commands, arguments), arguments.books, std::nullopt};
}

}  // namespace hb::commands
