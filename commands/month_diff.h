// Two versions of a ledger compared month by month: a month is the same
// month when its ledger, year and month word agree, and two records of it
// differ when any amount or the total does. The months that only one side
// has, and those both have but differ, in the order of year and month.
#pragma once

#include <compare>
#include <map>
#include <string>
#include <vector>

#include "commands/books.h"

namespace hb {

struct MonthKey {
  double year = 0;
  int month = 0;  // 0 for January
  auto operator<=>(const MonthKey&) const = default;
};

// "MARCH 2026".
std::string monthKeyText(const MonthKey& key);

// The records of each month of a ledger; a record that is no month of any
// year (no whole year from 1 to 9999, no month word) is none.
using MonthRecords = std::map<MonthKey, std::vector<RecordNumber>>;
MonthRecords monthRecords(const Ledger& ledger);

// The records that are no month of any year.
std::vector<RecordNumber> monthlessRecords(const Ledger& ledger);

enum class Where { OnlyHere, OnlyThere, Differ };

struct MonthDifference {
  MonthKey key;
  Where where;
  std::vector<RecordNumber> here;  // its records on each side
  std::vector<RecordNumber> there;
};

// Whether two records hold the same amounts and total, bit for bit.
bool sameAmounts(const RecordView& a, const RecordView& b);

std::vector<MonthDifference> monthDifferences(const Ledger& here, const Ledger& there);

// A month recorded more than once on either side.
inline bool recordedTwice(const MonthDifference& d) { return d.here.size() > 1 || d.there.size() > 1; }

}  // namespace hb
