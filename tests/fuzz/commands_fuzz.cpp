// Any bytes as both record files, read by the commands. Every amount shows
// the two decimals printf gives its exact value; no report, export or check
// of them holds a control byte a terminal would act on; and every row of the
// CSV export has the header's fields.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "commands/check.h"
#include "commands/export.h"
#include "commands/money.h"
#include "commands/report_formats.h"
#include "console/service_failure.h"
#include "tests/commands/output_text.h"
#include "tests/support/csv.h"
#include "tests/fuzz/fuzz_checks.h"

namespace {

namespace fs = std::filesystem;

// Set once by LLVMFuzzerInitialize and shared by every input after it, so each input writes its
// two files over those of the input before.
fs::path directory;

// Truncating matters because the names repeat: after a longer input, a shorter one would otherwise
// keep the old tail.
void writeFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The cast keeps bytes from 0x80 up allowed; where plain char is signed they would be negative and
// fail the comparison with 0x20. A tab or an escape breaks the property.
void requireShowable(const std::string& text) {
  for (char ch : text) HB_REQUIRE(ch == '\n' || ch == '\r' || (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F));
}

// NaN and the infinities are compared with fixed words, so the check does not hang on how printf
// spells them. For -0.001 printf gives "-0.00" and "0.00" is accepted.
void requireTwoDecimals(double amount) {
  const std::string shown = hb::amountText(amount);
  if (std::isnan(amount)) {
    HB_REQUIRE(shown == "nan");
  } else if (std::isinf(amount)) {
    HB_REQUIRE(shown == (amount < 0 ? "-inf" : "inf"));
  } else {
    // Room for the largest double: 309 digits, a sign, the point, two decimals and the closing
    // NUL.
    char text[400];
    std::snprintf(text, sizeof text, "%.2f", amount);
    // printf keeps the sign of an amount that rounds to 0; the screens do not.
    HB_REQUIRE(shown == text || (std::string("-") + shown == text && shown == "0.00"));
  }
}

void checkBooks(const hb::Ledger& income, const hb::Ledger& expense) {
  for (const hb::Ledger* l : {&income, &expense})
    for (hb::RecordNumber n = 1; n <= l->snapshot.records(); ++n) {
      const hb::RecordView r = l->snapshot.record(n);
      for (std::size_t k = 0; k < r.amounts(); ++k) requireTwoDecimals(r.amount(k));
      requireTwoDecimals(r.total());
    }
  hb::Notes notes;
  requireShowable(hb::yearLinesText(hb::yearLines(income, expense, 2027, notes), {true, false}));
  // The report's year comes from record 1, so the input chooses it too, but only when there is
  // such a record.
  if (income.snapshot.records() > 0) {
    const hb::YearReport report = hb::yearReport(income.snapshot.record(1).year(), income, expense, 2027, notes);
    requireShowable(hb::yearReportText(report, {false, false}));
    requireShowable(hb::yearReportCsv(report));
    requireShowable(hb::yearReportHtml(report));
  }
  const std::vector<const hb::Ledger*> both = {&income, &expense};
  const std::string csv = hb::test::outputText([&](hb::Output& out) { hb::exportCsv(both, out); });
  requireShowable(csv);
  const auto rows = hb::test::parseCsv(csv);
  // rows.front() is reached only from inside the loop, so an export with no rows is not a special
  // case.
  for (const auto& row : rows) HB_REQUIRE(row.size() == rows.front().size());
  requireShowable(hb::test::outputText([&](hb::Output& out) { hb::exportJson(both, out); }));
  requireShowable(hb::test::outputText([&](hb::Output& out) { hb::exportJournal(both, 2027, out); }));
  requireShowable(hb::test::outputText([&](hb::Output& out) {
    hb::FindingLines findings(out);
    for (const hb::Ledger* ledger : both) hb::checkLedger(*ledger, 2027, findings);
    hb::writeChecked(both, std::nullopt, findings.count(), out);
  }));
  // Checked last, because both yearLines and yearReport were handed this list.
  for (const std::string& note : notes) requireShowable(note);
}

}  // namespace

// libFuzzer calls this once before the first input. mkdtemp fills in the X's in place, hence the
// writable string. A broken property ends in abort, which runs no atexit handlers, so the
// directory then stays behind.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string name = (fs::temp_directory_path() / "homebooks-fuzz-commands.XXXXXX").string();
  if (::mkdtemp(name.data()) == nullptr) std::abort();
  directory = name;
  std::atexit([] { fs::remove_all(directory); });
  return 0;
}

// The same bytes go into both files, so one input is tried against both layouts. Nothing is caught
// here: an exception that leaves the commands ends the run as a failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  writeFile(directory / hb::kIncomeLayout.fileName, bytes);
  writeFile(directory / hb::kExpenseLayout.fileName, bytes);
  hb::Notes notes;
  const hb::Ledger income = hb::readLedger(directory, hb::kIncomeLedger, notes);
  const hb::Ledger expense = hb::readLedger(directory, hb::kExpenseLedger, notes);
  checkBooks(income, expense);
  return 0;
}
