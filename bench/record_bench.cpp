// What the record searches cost on a full ledger of 10000 months, each beside
// its reference: the same bytes taken from the file with one read.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "bench/ledger_fixture.h"
#include "forms/conventions.h"
#include "forms/form.h"
#include "forms/form_engine.h"
#include "expense/expense_ledger.h"
#include "income/income_ledger.h"

namespace hb::bench {
namespace {

struct LedgerCase {
  const char* name;
  const LookupForm& lookup;
  const NewEntryForm& newEntry;
};

const LedgerCase kLedgers[] = {
    {"income", kIncomeLookup, kIncomeNewEntry},
    {"expense", kExpenseLookup, kExpenseNewEntry},
};

// Keys from the look-up's heading to the first record of the looked-up year.
void typeYearLookedUp(HeadlessBackend& keys) {
  keys.typeLine(kLookedUpYearTyped);
  keys.type("1");
  keys.typeLine("");
}

// The record on show, told by its total (record n holds n).
bool showsRecord(const Console& console, const LedgerScreen& ledger, RecordNumber n) {
  return textAt(console.page(), ledger.totalAt, 13) == formatMoney(n, MoneyMask::Total);
}

// The right arrow from record 1 to record 10000, then the left arrow back:
// 9999 records read for each key. Each iteration is one key, from the key to
// the program's next key wait, on the real look-up form.
void pagingKey(benchmark::State& state, const LedgerCase& ledger) {
  HeadlessProgram program;
  writeLedger(program.dir.path(), ledger.lookup.ledger.layout, kMaxRecords);
  typeYearLookedUp(program.keys);
  bool right = true;
  std::function<void()> nextKey = [&] {
    if (!showsRecord(program.console, ledger.lookup.ledger, right ? 1 : kMaxRecords)) {
      state.SkipWithError("the look-up did not page between records 1 and 10000");
      throw Finished{};
    }
    if (!state.KeepRunning()) throw Finished{};
    program.keys.press(Key::extended(right ? scan::kRight : scan::kLeft));
    right = !right;
    program.keys.then(nextKey);
  };
  program.keys.then(nextKey);
  try {
    runLookup(program.services, ledger.lookup);
  } catch (const Finished&) {
  }
  state.counters["records_read"] = kMaxRecords - 1;
}

// The year total code typed into the first amount of a correction: every
// record from 1 read, up to the first free slot or record 10000. Timed from
// the code to the total box's key wait.
void yearTotal(benchmark::State& state, const LedgerCase& ledger) {
  using Clock = std::chrono::steady_clock;
  HeadlessProgram program;
  writeLedger(program.dir.path(), ledger.lookup.ledger.layout, kMaxRecords);
  typeYearLookedUp(program.keys);
  program.keys.type("A");
  program.keys.typeLine("");  // keep the month
  Clock::time_point typed;
  std::function<void()> atField, atBox;
  atField = [&] {
    if (!state.KeepRunning()) throw Finished{};
    program.keys.typeLine("4444");
    program.keys.then(atBox);
    typed = Clock::now();
  };
  atBox = [&] {
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - typed).count());
    program.keys.type(" ");
    program.keys.then(atField);
  };
  program.keys.then(atField);
  try {
    runLookup(program.services, ledger.lookup);
  } catch (const Finished&) {
  }
  state.counters["records_read"] = kMaxRecords;
}

// A save into a full ledger as the new-entry form makes it: open the file,
// search records 1 to 10000 for a free slot under the lock, find none, write
// nothing, close.
void saveSearch(benchmark::State& state, const LedgerCase& ledger) {
  test::TempDir dir{"homebooks-bench"};
  const RecordLayout& layout = ledger.newEntry.ledger.layout;
  writeLedger(dir.path(), layout, kMaxRecords);
  const MonthEntry month{kLookedUpYear, MonthName::stored("MAY"), std::vector<float>(layout.amounts.size(), 1.0f), 0};
  for (auto _ : state) {
    LedgerFile file(dir.path(), layout);
    if (file.add(month)) state.SkipWithError("a full ledger took a month");
  }
  state.counters["records_read"] = kMaxRecords;
}

// The reference for a search: the records it reads taken from the file with one
// read, as fast as the file can give its bytes.
void oneRead(benchmark::State& state, const RecordLayout& layout, RecordNumber first, RecordNumber count) {
  test::TempDir dir{"homebooks-bench"};
  writeLedger(dir.path(), layout, kMaxRecords);
  const int fd = ::open((dir.path() / layout.fileName).c_str(), O_RDONLY | O_CLOEXEC);
  const std::size_t bytes = static_cast<std::size_t>(count) * layout.length;
  std::vector<std::uint8_t> buffer(bytes);
  const off_t at = static_cast<off_t>(first - 1) * static_cast<off_t>(layout.length);
  for (auto _ : state) {
    if (::pread(fd, buffer.data(), bytes, at) != static_cast<ssize_t>(bytes)) state.SkipWithError("short read");
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  ::close(fd);
  state.counters["records_read"] = count;
}

// Each case is named after what it measures; its reference is the same name
// with "/ref:one_read" after it, which the summary puts beside it.
void registerWithReference(const std::string& name, std::function<void(benchmark::State&)> run,
                           const RecordLayout& layout, RecordNumber first, RecordNumber count, bool manualTime) {
  auto* figure = benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMicrosecond);
  if (manualTime) figure->UseManualTime();
  benchmark::RegisterBenchmark((name + "/ref:one_read").c_str(),
                               [&layout, first, count](benchmark::State& s) { oneRead(s, layout, first, count); })
      ->Unit(benchmark::kMicrosecond);
}

const bool registered = [] {
  for (const LedgerCase& ledger : kLedgers) {
    const RecordLayout& layout = ledger.lookup.ledger.layout;
    const std::string name = ledger.name;
    registerWithReference("paging_key/" + name, [&ledger](benchmark::State& s) { pagingKey(s, ledger); }, layout,
                          2, kMaxRecords - 1, false);
    registerWithReference("year_total/" + name, [&ledger](benchmark::State& s) { yearTotal(s, ledger); }, layout,
                          1, kMaxRecords, true);
    registerWithReference("save_free_slot/" + name, [&ledger](benchmark::State& s) { saveSearch(s, ledger); },
                          layout, 1, kMaxRecords, false);
  }
  return true;
}();

}  // namespace
}  // namespace hb::bench
