// Any bytes as the CSV of an import, against a ledger of a few months; the
// first byte picks the ledger. A CSV that is refused names lines it has;
// one that is taken makes records of years other than 0 and finite
// amounts, each total worked out as the forms work it out, and exported
// and imported again it gives back the same record file. No summary or
// refusal holds a control byte a terminal would act on.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "commands/export.h"
#include "commands/import_csv.h"
#include "commands/import_summary.h"
#include "tests/commands/output_text.h"
#include "tests/fuzz/fuzz_checks.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Three months, the second with a month field no screen writes and an
// amount of more than two decimals.
Bytes ledgerBytes(const hb::LedgerKind& kind) {
  const hb::RecordLayout& layout = kind.layout;
  Bytes bytes;
  hb::RecordBuffer record(layout.length);
  const hb::MonthName months[] = {*hb::MonthName::fromWord("MAY"), hb::MonthName::stored("JU,\"NE\x1b"),
                                  *hb::MonthName::fromWord("JULY")};
  for (int n = 0; n < 3; ++n) {
    std::vector<float> amounts(layout.amounts.size(), 0);
    amounts[0] = 100.125f * static_cast<float>(n + 1);
    setMonth(record, layout, {2026.0f - static_cast<float>(n), months[n], amounts, hb::monthTotal(layout, amounts)});
    bytes.insert(bytes.end(), record.bytes().begin(), record.bytes().end());
  }
  return bytes;
}

hb::Ledger ledgerOf(const hb::LedgerKind& kind, Bytes bytes) {
  const std::uint64_t length = bytes.size();
  return {kind, hb::LedgerSnapshot(kind.layout, hb::FileContents{length, {bytes.begin(), bytes.end()}, std::nullopt})};
}

void requireShowable(std::string_view text) {
  for (char ch : text) HB_REQUIRE(ch == '\n' || (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F));
}

void checkTaken(const hb::Ledger& ledger, const hb::ImportedLedger& imported) {
  const hb::RecordLayout& layout = ledger.kind.layout;
  HB_REQUIRE(imported.months.size() <= static_cast<std::size_t>(hb::kMaxRecords));
  for (const hb::ImportedMonth& m : imported.months) {
    HB_REQUIRE(m.entry.year != 0 && std::isfinite(m.entry.year));
    HB_REQUIRE(std::all_of(m.entry.amounts.begin(), m.entry.amounts.end(), [](float a) { return std::isfinite(a); }));
    HB_REQUIRE(m.entry.total == hb::monthTotal(layout, m.entry.amounts));
  }
  requireShowable(hb::importSummary(ledger, imported, "in.csv"));
  const Bytes bytes = recordFileOf(hb::entriesOf(imported), layout);
  HB_REQUIRE(bytes.size() == imported.months.size() * layout.length);
  const hb::Ledger made = ledgerOf(ledger.kind, bytes);
  const hb::ImportedLedger again =
      hb::readImport(hb::test::outputText([&](hb::Output& out) { hb::exportCsv({&made}, out); }), made);
  HB_REQUIRE(again.bad.empty());
  HB_REQUIRE(recordFileOf(hb::entriesOf(again), layout) == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const hb::LedgerKind& kind = data[0] % 2 == 0 ? hb::kIncomeLedger : hb::kExpenseLedger;
  const hb::Ledger ledger = ledgerOf(kind, ledgerBytes(kind));
  const std::string_view csv(reinterpret_cast<const char*>(data + 1), size - 1);
  const hb::ImportedLedger imported = hb::readImport(csv, ledger);
  const auto lines = static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n') +
                                              std::count(csv.begin(), csv.end(), '\r') + 1);
  for (const hb::BadRow& bad : imported.bad) {
    HB_REQUIRE(bad.line >= 1 && bad.line <= lines);
    requireShowable(bad.what);
  }
  if (imported.bad.empty()) checkTaken(ledger, imported);
  return 0;
}
