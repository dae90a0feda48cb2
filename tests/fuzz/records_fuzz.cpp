// Any bytes as INCOME.REC and as EXPENSE.REC. A file of whole records opens
// and every record, read in a pass as the searches read them, decodes to the
// bytes it holds; the month the forms make of it shows in the money masks and
// the header line and is set back into a record unchanged. A file of any
// other length is refused. The same bytes as the rollback journal beside a
// ledger of two months are settled or refused, and never left behind by an
// open that goes on.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form_steps.h"
#include "records/ledger_file.h"
#include "console/number_text.h"
#include "console/service_failure.h"
#include "expense/expense_ledger.h"
#include "income/income_ledger.h"
#include "tests/fuzz/fuzz_checks.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using hb::LedgerFile;
using hb::RecordLayout;

// Where each input is written as a record file, for the whole run.
const fs::path& directory() {
  static const hb::test::TempDir files("homebooks-fuzz-records");
  return files.path();
}

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

void writeFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The month as the look-up and the correction take it from the record on show.
hb::MonthEntry monthOnShow(const LedgerFile& file) {
  hb::MonthEntry entry{static_cast<float>(file.year()), file.month(), {}, static_cast<float>(file.total())};
  for (std::size_t k = 0; k < file.layout().amounts.size(); ++k)
    entry.amounts.push_back(static_cast<float>(file.amount(k)));
  return entry;
}

// The amounts and the total as the money masks show them, the month and the
// year as the header line does, both ways the forms word it.
void checkShown(const LedgerFile& file, const hb::MonthEntry& entry) {
  for (std::size_t k = 0; k < entry.amounts.size(); ++k) hb::fuzz::requireMoneyShown(file.amount(k));
  hb::fuzz::requireMoneyShown(file.total());
  for (bool asWord : {true, false}) {
    const hb::HeaderLine header{"MONTH ", asWord, " YEAR", "."};
    const std::string line = hb::headerLine(header, entry.month, entry.year);
    const std::string_view month = asWord ? entry.month.word() : entry.month.text();
    HB_REQUIRE(line == "MONTH " + std::string(month) + " YEAR" + hb::plainNumber(entry.year) + ".");
  }
}

void checkSetBack(LedgerFile& file, const hb::MonthEntry& entry) {
  file.set(entry);
  HB_REQUIRE(sameBits(file.year(), entry.year));
  HB_REQUIRE(file.month() == entry.month);
  for (std::size_t k = 0; k < entry.amounts.size(); ++k) HB_REQUIRE(sameBits(file.amount(k), entry.amounts[k]));
  HB_REQUIRE(sameBits(file.total(), entry.total));
}

// Record n as the file holds it, all zero bytes past its end.
std::vector<std::uint8_t> recordIn(std::span<const std::uint8_t> bytes, const RecordLayout& layout, int n) {
  std::vector<std::uint8_t> record(layout.length, 0);
  const std::size_t at = static_cast<std::size_t>(n - 1) * layout.length;
  if (at < bytes.size()) std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), layout.length, record.begin());
  return record;
}

// Every field of the record read last is what the record holds.
void requireDecoded(const LedgerFile& file, std::span<const std::uint8_t> record) {
  const RecordLayout& layout = file.layout();
  HB_REQUIRE(sameBits(file.year(), hb::numberIn(record, layout.year)));
  HB_REQUIRE(file.month().text() == hb::textIn(record, layout.month));
  for (std::size_t k = 0; k < layout.amounts.size(); ++k)
    HB_REQUIRE(sameBits(file.amount(k), hb::numberIn(record, layout.amounts[k])));
  HB_REQUIRE(sameBits(file.total(), hb::numberIn(record, layout.total)));
}

void checkLedger(std::span<const std::uint8_t> bytes, const RecordLayout& layout) {
  writeFile(directory() / layout.fileName, bytes);
  const bool whole = bytes.size() % layout.length == 0;
  try {
    LedgerFile file(directory(), layout);
    HB_REQUIRE(whole);
    const int records = static_cast<int>(bytes.size() / layout.length);
    LedgerFile::ReadRun run(file);
    for (int n = 1; n <= records + 1 && n <= hb::kMaxRecords; ++n) {
      file.read(static_cast<hb::RecordNumber>(n));
      requireDecoded(file, recordIn(bytes, layout, n));
      const hb::MonthEntry entry = monthOnShow(file);
      checkShown(file, entry);
      checkSetBack(file, entry);
    }
  } catch (const hb::ServiceFailure&) {
    HB_REQUIRE(!whole);
  }
}

// Any journal is settled, set aside with the file as it was, or refused.
void checkJournal(std::span<const std::uint8_t> bytes) {
  const RecordLayout& layout = hb::kIncomeLayout;
  const std::vector<std::uint8_t> before(2 * layout.length, ' ');
  writeFile(directory() / layout.fileName, before);
  writeFile(directory() / "INCOME.JNL", bytes);
  const fs::path aside = directory() / "INCOME.JNL.not-this-file-1";
  try {
    LedgerFile file(directory(), layout);
    HB_REQUIRE(!fs::exists(directory() / "INCOME.JNL"));
    std::ifstream in(directory() / layout.fileName, std::ios::binary);
    const std::vector<std::uint8_t> now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    HB_REQUIRE(!fs::exists(aside) || now == before);
  } catch (const hb::ServiceFailure&) {
  }
  fs::remove(directory() / "INCOME.JNL");
  fs::remove(aside);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  checkLedger(bytes, hb::kIncomeLayout);
  checkLedger(bytes, hb::kExpenseLayout);
  checkJournal(bytes);
  return 0;
}
