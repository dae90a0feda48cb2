// What the commands cost on two full ledgers of 10000 months each, from
// reading the files to the finished text, report YEAR --compare with a
// target for every category among them, beside the reference: the same
// bytes taken from both files with one read each.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/ledger_fixture.h"
#include "commands/check.h"
#include "commands/export.h"
#include "commands/import_csv.h"
#include "commands/import_summary.h"
#include "commands/report_formats.h"
#include "commands/targets.h"
#include "records/targets_file.h"
#include "tests/commands/output_text.h"

namespace hb::bench {
namespace {

// A year of the ledgers, all of whose months are recorded.
constexpr int kReportedYear = 2000;
// The check takes every year as one that may have come: sound books, which
// it reads through to the end.
constexpr double kLatestYear = 9999;

// A target for every category of both ledgers, and one month of each that
// differs.
void writeTargets(const std::filesystem::path& directory) {
  std::vector<Target> targets;
  for (const LedgerKind* kind : {&kIncomeLedger, &kExpenseLedger})
    for (std::size_t k = 0; k < kind->categories.size(); ++k) {
      targets.push_back({kind, k, std::nullopt, static_cast<Cents>(10000 + 1000 * k)});
      targets.push_back({kind, k, static_cast<int>(k % kMonths), static_cast<Cents>(20000 + 100 * k)});
    }
  std::ofstream(directory / kTargetsFileName, std::ios::binary) << targetsCsv(targets);
}

class FullBooks {
 public:
  FullBooks() {
    writeFullBooks(dir_.path(), kMaxRecords);
    writeTargets(dir_.path());
  }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  test::TempDir dir_{"homebooks-bench"};
};

// One command's work: both ledgers read, then the text written out.
using Work = std::function<void(const Ledger&, const Ledger&, Output&)>;

void command(benchmark::State& state, const Work& work) {
  FullBooks books;
  std::FILE* nowhere = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    Notes notes;
    const Ledger income = readLedger(books.path(), kIncomeLedger, notes);
    const Ledger expense = readLedger(books.path(), kExpenseLedger, notes);
    Output output(::fileno(nowhere), nowhere);
    work(income, expense, output);
    output.finish();
  }
  std::fclose(nowhere);
  Notes notes;
  const Ledger income = readLedger(books.path(), kIncomeLedger, notes);
  const Ledger expense = readLedger(books.path(), kExpenseLedger, notes);
  state.counters["output_bytes"] =
      static_cast<double>(test::outputText([&](Output& output) { work(income, expense, output); }).size());
}

// report YEAR --compare with the books' targets, as the command runs it:
// both ledgers and TARGETS.CSV read, the two years in one pass, the text.
void reportCompareTargets(benchmark::State& state) {
  FullBooks books;
  std::size_t bytes = 0;
  for (auto _ : state) {
    Notes notes;
    const Ledger income = readLedger(books.path(), kIncomeLedger, notes);
    const Ledger expense = readLedger(books.path(), kExpenseLedger, notes);
    YearReport report =
        yearReport(kReportedYear, income, expense, kLatestYear, notes, kReportedYear - 1);
    const std::optional<Targets> targets = readTargets(books.path());
    if (!targets || targets->targets.empty()) state.SkipWithError("no targets");
    report.targets = targetsReport(report, targets->targets);
    const std::string text = yearReportText(report, {true, true});
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["output_bytes"] = static_cast<double>(bytes);
}

// The reference: both files' bytes with one read each.
void oneRead(benchmark::State& state) {
  FullBooks books;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kMaxRecords) * kExpenseLayout.length);
  for (auto _ : state) {
    for (const RecordLayout* layout : {&kIncomeLayout, &kExpenseLayout}) {
      const int fd = ::open((books.path() / layout->fileName).c_str(), O_RDONLY | O_CLOEXEC);
      const std::size_t size = static_cast<std::size_t>(kMaxRecords) * layout->length;
      if (::pread(fd, buffer.data(), size, 0) != static_cast<ssize_t>(size)) state.SkipWithError("short read");
      ::close(fd);
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.counters["records_read"] = 2 * kMaxRecords;
}

std::vector<const Ledger*> both(const Ledger& income, const Ledger& expense) {
  return {&income, &expense};
}

const std::pair<const char*, Work> kCommands[] = {
    {"books/report_year_text",
     [](const auto& i, const auto& e, auto& out) {
       Notes notes;
       out.write(yearReportText(yearReport(kReportedYear, i, e, kLatestYear, notes), {true, true}));
     }},
    {"books/report_year_html",
     [](const auto& i, const auto& e, auto& out) {
       Notes notes;
       out.write(yearReportHtml(yearReport(kReportedYear, i, e, kLatestYear, notes)));
     }},
    {"books/report_years_text",
     [](const auto& i, const auto& e, auto& out) {
       Notes notes;
       out.write(yearLinesText(yearLines(i, e, kLatestYear, notes), {true, true}));
     }},
    {"books/export_csv", [](const auto& i, const auto& e, auto& out) { exportCsv(both(i, e), out); }},
    {"books/export_json", [](const auto& i, const auto& e, auto& out) { exportJson(both(i, e), out); }},
    {"books/export_journal",
     [](const auto& i, const auto& e, auto& out) { exportJournal(both(i, e), kLatestYear, out); }},
    {"books/check",
     [](const auto& i, const auto& e, auto& out) {
       FindingLines findings(out);
       for (const Ledger* ledger : both(i, e)) checkLedger(*ledger, kLatestYear, findings);
       writeChecked(both(i, e), std::nullopt, findings.count(), out);
     }},
};

// One ledger's CSV as export writes it, read back in by import: checked
// against the ledger read afresh, its summary and its record file made,
// short of writing the file; beside it the export of the same CSV.
void importCsv(benchmark::State& state, const LedgerKind& kind) {
  FullBooks books;
  Notes notes;
  const Ledger exported = readLedger(books.path(), kind, notes);
  const std::string csv = test::outputText([&](Output& out) { exportCsv({&exported}, out); });
  std::size_t bytes = 0;
  for (auto _ : state) {
    const Ledger ledger = readLedger(books.path(), kind, notes);
    const ImportedLedger imported = readImport(csv, ledger);
    const std::string summary = importSummary(ledger, imported, "in.csv");
    const std::vector<std::uint8_t> file = recordFileOf(entriesOf(imported), kind.layout);
    if (!imported.bad.empty() || imported.months.size() != kMaxRecords) state.SkipWithError("not imported");
    bytes = file.size();
    benchmark::DoNotOptimize(summary.data());
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["record_bytes"] = static_cast<double>(bytes);
}

void exportCsv(benchmark::State& state, const LedgerKind& kind) {
  FullBooks books;
  std::FILE* nowhere = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    Notes notes;
    const Ledger ledger = readLedger(books.path(), kind, notes);
    Output output(::fileno(nowhere), nowhere);
    exportCsv({&ledger}, output);
    output.finish();
  }
  std::fclose(nowhere);
}

const bool registered = [] {
  for (const auto& [name, work] : kCommands)
    benchmark::RegisterBenchmark(name, [&work = work](benchmark::State& s) { command(s, work); })
        ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("books/report_year_compare_targets_text", reportCompareTargets)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("books/ref:one_read", oneRead)->Unit(benchmark::kMicrosecond);
  for (const LedgerKind* kind : {&kIncomeLedger, &kExpenseLedger}) {
    const std::string prefix = "books/import_" + std::string(kind->name);
    benchmark::RegisterBenchmark((prefix + "/csv").c_str(), [kind](benchmark::State& s) { importCsv(s, *kind); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((prefix + "/ref:export_csv").c_str(), [kind](benchmark::State& s) { exportCsv(s, *kind); })
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
}  // namespace hb::bench
