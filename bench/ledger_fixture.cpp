/*
 * Makes the record files the benchmarks read and wires up the headless program. Both writers fill
 * one reused record buffer per layout, append its bytes to an image of the whole file in memory,
 * and write that out at once, replacing any file already there. One gives records that are easy to
 * tell apart, the other plausible months with varied amounts.
 */
#include "bench/ledger_fixture.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/ledger_layouts.h"

namespace hb::bench {

void writeLedger(const std::filesystem::path& directory, const RecordLayout& layout, RecordNumber count) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(count) * layout.length);
  RecordBuffer record(layout.length);
  for (RecordNumber n = 1; n <= count; ++n) {
    record.setNumber(layout.year, n == 1 || n == count ? kLookedUpYear : kOtherYear);
    record.setText(layout.month, "JANUARY");
    for (Field amount : layout.amounts) record.setNumber(amount, n);
    record.setNumber(layout.total, n);
    bytes.insert(bytes.end(), record.bytes().begin(), record.bytes().end());
  }
  // One write: the benchmarks measure reading, not thousands of synced saves.
  std::ofstream out(directory / layout.fileName, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open or write leaves the stream in a failed state, so this one test catches those as
  // well as a failed flush.
  if (!out.flush()) throw std::runtime_error("cannot write the benchmark ledger");
}

void writeFullBooks(const std::filesystem::path& directory, RecordNumber count) {
  constexpr int kFirstYear = 1900;
  constexpr int kMonths = 12;
  for (const RecordLayout* layout : {&kIncomeLayout, &kExpenseLayout}) {
    std::vector<std::uint8_t> bytes;
    RecordBuffer record(layout->length);
    for (int n = 1; n <= count; ++n) {
      // Records count from 1, hence n - 1: record 12 is month 12 of 1900, record 13 month 1 of
      // 1901. The code stays within 1 to 12, which is why the looked-up month name is dereferenced
      // without a test.
      MonthEntry month{static_cast<float>(kFirstYear + (n - 1) / kMonths),
                       *MonthName::fromCode(std::to_string((n - 1) % kMonths + 1)), {}, 0};
      // Amounts are whole cents from 0.00 to 999.99: record 1 starts with 0.37 and 1.38, and
      // record 2703 wraps round to 0.11.
      for (std::size_t k = 0; k < layout->amounts.size(); ++k)
        month.amounts.push_back(static_cast<float>((n * 37 + static_cast<int>(k) * 101) % 100000) / 100);
      month.total = monthTotal(*layout, month.amounts);
      setMonth(record, *layout, month);
      bytes.insert(bytes.end(), record.bytes().begin(), record.bytes().end());
    }
    std::ofstream out(directory / layout->fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write the benchmark books");
  }
}

// Members are initialized in the order the header declares them, so services has to stay below
// console, screens and dir, which it is built from.
HeadlessProgram::HeadlessProgram()
    : screens({HOMEBOOKS_BUILT_SCREENS}), services{console, screens, dir.path()} {}

}  // namespace hb::bench
