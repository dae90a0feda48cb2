// The CSV of the ledgers, as export writes it and import reads it back:
// its columns, and the row that says which file it was made from, so that
// an import of the CSV can tell whether the file has changed since: a last
// row of its own, "# INCOME.REC 399 bytes fingerprint 5f0c...", with the
// file's length and a fingerprint of its bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/csv_read.h"
#include "records/ledger_layouts.h"
#include "records/ledger_snapshot.h"

namespace hb {

// The columns of one ledger's CSV: the record number, the year, the month,
// the amounts under their category names, and the total. The CSV of more
// than one ledger puts a column naming the ledger first, and the
// categories of every ledger side by side.
inline constexpr std::size_t kRecordColumn = 0;
inline constexpr std::size_t kYearColumn = 1;
inline constexpr std::size_t kMonthColumn = 2;
inline constexpr std::size_t kFirstAmountColumn = 3;
inline constexpr std::string_view kLedgerColumn = "ledger";

std::vector<std::string> csvColumns(std::span<const LedgerKind* const> kinds);
std::vector<std::string> csvColumns(const LedgerKind& kind);

// What is wrong with an imported CSV's header row for kind's ledger;
// empty when it is that ledger's, whatever a spreadsheet did to the case
// of its names or the blanks around them.
std::string headerFault(const CsvRow& header, const LedgerKind& kind);

struct Origin {
  std::string fileName;
  std::uint64_t length = 0;
  std::uint64_t fingerprint = 0;
  friend bool operator==(const Origin&, const Origin&) = default;
};

// The fingerprint of a ledger's records, of a file of length bytes,
// given the records' bytes in order in pieces of any length.
class Fingerprint {
 public:
  explicit Fingerprint(std::uint64_t length);
  void add(std::span<const std::uint8_t> bytes);
  std::uint64_t value() const;

 private:
  void mix(std::uint64_t word);

  std::uint64_t h_;
  std::uint64_t word_ = 0;    // the bytes of a word not yet whole
  std::size_t pending_ = 0;   // how many
};

// The origin of a CSV made from the ledger as it stands now, and the same
// with the fingerprint of its records taken as they were written out.
Origin originOf(const LedgerSnapshot& ledger);
Origin originOf(const LedgerSnapshot& ledger, const Fingerprint& fingerprint);

// The row's one field. It holds no comma, semicolon or tab, so that a
// spreadsheet that splits fields at any of them gives it back whole.
std::string originField(const Origin& origin);

// A row's first field begins with this when it is the origin row.
inline constexpr char kOriginMark = '#';

// The origin a field written by originField names; none for any other text.
std::optional<Origin> readOriginField(std::string_view field);

}  // namespace hb
