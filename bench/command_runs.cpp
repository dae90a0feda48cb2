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

constexpr int kRepeats = 15;
// Books of 1000 months run from 1900 to 1983, of 10000 to 2733: a year
// both hold, every month of it recorded.
constexpr const char* kReportedYear = "1950";
constexpr RecordNumber kFewer = 1000;

struct Run {
  double milliseconds;
  long peakKib;
};

// homebooks_spawn's median time and peak memory of the command in directory.
Run spawn(const std::filesystem::path& directory, const std::vector<std::string>& command) {
  std::string line = std::string(HOMEBOOKS_SPAWN) + " " + std::to_string(kRepeats) + " '" + directory.string() + "'";
  for (const std::string& word : command) line += " '" + word + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(line.c_str(), "r"), ::pclose);
  Run run{};
  if (!pipe || std::fscanf(pipe.get(), "%lf %ld", &run.milliseconds, &run.peakKib) != 2)
    throw std::runtime_error("cannot run " + command.front() + " " + (command.size() > 1 ? command[1] : ""));
  return run;
}

struct Books {
  Books(RecordNumber months, const std::string& program) {
    writeFullBooks(dir.path(), months);
    // What import reads: each ledger's export as it is.
    for (const char* ledger : {"income", "expense"}) {
      const std::string line = "cd '" + dir.path().string() + "' && '" + program + "' export " + ledger + " > " +
                               ledger + ".csv 2>/dev/null";
      if (std::system(line.c_str()) != 0) throw std::runtime_error(std::string("cannot export ") + ledger);
    }
  }
  test::TempDir dir{"homebooks-bench"};
};

struct Row {
  const char* name;
  std::vector<std::string> arguments;  // after the program; none for the reference
  int reference;                       // the row whose time this one is beside, -1 for cat of both files
};

void printRow(const char* name, const Run& full, const Run& fewer, double reference, const char* beside) {
  std::printf("%-30s %8.2f ms %7.2fx %-12s %8ld %8ld\n", name, full.milliseconds, full.milliseconds / reference, beside,
              fewer.peakKib, full.peakKib);
  std::fflush(stdout);
}

}  // namespace

void measureCommands(const std::string& program) {
  const Books full(kMaxRecords, program);
  const Books fewer(kFewer, program);
  const std::vector<Row> rows = {
      {"start-up (--version)", {"--version"}, -1},
      {"export (csv)", {"export"}, -1},
      {"export --format json", {"export", "--format", "json"}, -1},
      {"export --format journal", {"export", "--format", "journal"}, -1},
      {"report YEAR", {"report", kReportedYear}, -1},
      {"report", {"report"}, -1},
      {"check", {"check"}, -1},
      {"export income", {"export", "income"}, -1},
      {"import income (dry run)", {"import", "income", "income.csv", "--dry-run"}, 7},
      {"export expense", {"export", "expense"}, -1},
      {"import expense (dry run)", {"import", "expense", "expense.csv", "--dry-run"}, 9},
  };
  const std::string heading = "command (median of " + std::to_string(kRepeats) + ")";
  std::printf("%-30s %11s %8s %-12s %8s %8s\n", heading.c_str(), "10000 mo.", "ratio", "beside", "KiB 1000",
              "KiB 10000");
  const std::vector<std::string> cat = {"/bin/cat", "INCOME.REC", "EXPENSE.REC"};
  const Run catFull = spawn(full.dir.path(), cat);
  printRow("cat INCOME.REC EXPENSE.REC", catFull, spawn(fewer.dir.path(), cat), catFull.milliseconds, "");
  std::vector<Run> times;
  for (const Row& row : rows) {
    std::vector<std::string> command = {program};
    command.insert(command.end(), row.arguments.begin(), row.arguments.end());
    const Run atFull = spawn(full.dir.path(), command);
    times.push_back(atFull);
    const bool besideCat = row.reference < 0;
    printRow(row.name, atFull, spawn(fewer.dir.path(), command),
             besideCat ? catFull.milliseconds : times[static_cast<std::size_t>(row.reference)].milliseconds,
             besideCat ? "cat" : rows[static_cast<std::size_t>(row.reference)].name);
  }
}

}  // namespace hb::bench
