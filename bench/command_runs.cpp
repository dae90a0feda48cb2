/*
 * Builds two sets of books in scratch directories, has a helper process time the same commands in
 * each, and prints a table with a row per command. The list of rows fixes the order: the commands
 * are taken from it, the results come back in that order, and a row's index finds its figures and
 * those of the row it is set beside. Times and ratios come from the full books, while the smaller
 * ones give only a second peak memory figure. A failed export or an unreadable result throws.
 */
#include "bench/command_runs.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/ledger_fixture.h"

namespace hb::bench {
namespace {

// An odd count has a middle value, so the median is one of the measured runs.
constexpr int kRounds = 21;
// Books of 1000 months run from 1900 to 1983, of 10000 to 2733: a year
// both hold, every month of it recorded.
constexpr const char* kReportedYear = "1950";
constexpr RecordNumber kFewer = 1000;

struct Run {
  double milliseconds;
  long peakKib;
};

// homebooks_spawn's median time and peak memory of each command in
// directory, the commands taken in turns, a round at a time.
std::vector<Run> spawn(const std::filesystem::path& directory, const std::vector<std::vector<std::string>>& commands) {
  // The commands travel as one shell line with -- between them, as in '/bin/cat' 'INCOME.REC' --
  // 'homebooks' 'check'. The single quotes hold a word with spaces together, so neither a word nor
  // the directory may contain a single quote.
  std::string line = std::string(HOMEBOOKS_SPAWN) + " " + std::to_string(kRounds) + " '" + directory.string() + "'";
  for (const std::vector<std::string>& command : commands) {
    if (&command != &commands.front()) line += " --";
    for (const std::string& word : command) line += " '" + word + "'";
  }
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(line.c_str(), "r"), ::pclose);
  std::vector<Run> runs(commands.size());
  // One pair of numbers is read per command, in the order given. A helper that did not start or
  // stopped early shows up here as a pair that cannot be read.
  for (Run& run : runs)
    if (!pipe || std::fscanf(pipe.get(), "%lf %ld", &run.milliseconds, &run.peakKib) != 2)
      throw std::runtime_error("cannot run the commands in " + directory.string());
  return runs;
}

struct Books {
  Books(RecordNumber months, const std::string& program) {
    writeFullBooks(dir.path(), months);
    // What import reads: each ledger's export as it is.
    for (const char* ledger : {"income", "expense"}) {
      // The export runs inside the scratch directory, so a relative program path would be looked
      // up from there.
      const std::string line = "cd '" + dir.path().string() + "' && '" + program + "' export " + ledger + " > " +
                               ledger + ".csv 2>/dev/null";
      if (std::system(line.c_str()) != 0) throw std::runtime_error(std::string("cannot export ") + ledger);
    }
  }
  // Initialized before the constructor's body runs, which already writes into it.
  test::TempDir dir{"homebooks-bench"};
};

struct Row {
  const char* name;
  std::vector<std::string> command;
  int reference;  // the row whose time this one is beside; -1 for the first, cat of both files
};

// The ratio is the full books' time over reference: 6 ms beside 2 ms prints 3.00x.
void printRow(const char* name, const Run& full, const Run& fewer, double reference, const char* beside) {
  std::printf("%-30s %8.2f ms %7.2fx %-12s %8ld %8ld\n", name, full.milliseconds, full.milliseconds / reference, beside,
              fewer.peakKib, full.peakKib);
  std::fflush(stdout);
}

}  // namespace

void measureCommands(const std::string& program) {
  const Books full(kMaxRecords, program);
  const Books fewer(kFewer, program);
  const auto homebooks = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), program);
    return arguments;
  };
  // The number closing each row is an index into this list: 8 is export income and 10 export
  // expense, which the imports are set beside. A row inserted above them shifts both.
  const std::vector<Row> rows = {
      {"cat INCOME.REC EXPENSE.REC", {"/bin/cat", "INCOME.REC", "EXPENSE.REC"}, -1},
      {"start-up (--version)", homebooks({"--version"}), 0},
      {"export (csv)", homebooks({"export"}), 0},
      {"export --format json", homebooks({"export", "--format", "json"}), 0},
      {"export --format journal", homebooks({"export", "--format", "journal"}), 0},
      {"report YEAR", homebooks({"report", kReportedYear}), 0},
      {"report", homebooks({"report"}), 0},
      {"check", homebooks({"check"}), 0},
      {"export income", homebooks({"export", "income"}), 0},
      {"import income (dry run)", homebooks({"import", "income", "income.csv", "--dry-run"}), 8},
      {"export expense", homebooks({"export", "expense"}), 0},
      {"import expense (dry run)", homebooks({"import", "expense", "expense.csv", "--dry-run"}), 10},
  };
  std::vector<std::vector<std::string>> commands;
  for (const Row& row : rows) commands.push_back(row.command);
  const std::vector<Run> atFull = spawn(full.dir.path(), commands);
  const std::vector<Run> atFewer = spawn(fewer.dir.path(), commands);
  const std::string heading = "command (median of " + std::to_string(kRounds) + ")";
  std::printf("%-30s %11s %8s %-12s %8s %8s\n", heading.c_str(), "10000 mo.", "ratio", "beside", "KiB 1000",
              "KiB 10000");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool first = rows[i].reference < 0;
    // The first row is its own reference, so its ratio prints as 1.00x.
    const auto reference = static_cast<std::size_t>(first ? 0 : rows[i].reference);
    printRow(rows[i].name, atFull[i], atFewer[i], atFull[reference].milliseconds,
             first ? "" : reference == 0 ? "cat" : rows[reference].name);
  }
}

}  // namespace hb::bench
