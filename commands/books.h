// The books as the commands read them: each ledger read once, whole, from
// the directory of its record file, and the ways its months and years are
// named in every output.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/ledger_layouts.h"
#include "records/ledger_snapshot.h"

namespace hb::commands {

struct Ledger {
  const LedgerKind& kind;
  LedgerSnapshot snapshot;

  std::string_view fileName() const { return kind.layout.fileName; }
};

// Calls each(n, record) for every used record of the ledger, in record
// order; free slots are passed over, and so is nothing else.
template <class Each>
void forEachUsedRecord(const Ledger& ledger, Each&& each) {
  for (RecordNumber n = 1; n <= ledger.snapshot.records(); ++n) {
    const RecordView record = ledger.snapshot.record(n);
    if (!record.free()) each(n, record);
  }
}

// Lines for standard error about what a command passed over.
using Notes = std::vector<std::string>;

// Reads a ledger from directory; a missing file is an empty ledger, and a
// note says so.
Ledger readLedger(const std::filesystem::path& directory, const LedgerKind& kind, Notes& notes);

// A file that is not a whole number of records is refused, as the program
// refuses it: its records cannot be trusted to lie where the layout says.
void refuseTorn(const Ledger& ledger);

inline constexpr int kMonths = 12;

// 0 for January to 11 for December: a month field that holds a month word as
// the program writes it, blank-filled; none for anything else.
std::optional<int> monthIndex(const MonthName& month);

// The month field for any output: the word, or its bytes without trailing
// blanks, escaped where they cannot be shown.
std::string monthText(const MonthName& month);
void appendMonth(std::string& out, const MonthName& month);

// The month's first three letters, "JAN".
std::string_view monthAbbreviation(int index);

// The year in the plain number form, without its blanks: "1995", "1995.5".
std::string yearText(double year);
void appendYear(std::string& out, double year);

// "INCOME.REC record 7".
std::string recordName(const Ledger& ledger, std::uint64_t record);

}  // namespace hb::commands
