/*
 * Sorts each ledger's records into an ordered map by year and month, then walks the two maps side
 * by side to list the months that differ. Records without a valid month never enter the maps, so
 * monthlessRecords lists them apart by the same test, keyOf.
 */
#include "commands/month_diff.h"

#include <bit>
#include <cmath>

#include "commands/wording.h"

namespace hb {
namespace {

constexpr double kLastYear = 9999;

// 2026.5, 0 and a NaN year all give none, so a key's year is always whole and keys can be safely
// ordered.
std::optional<MonthKey> keyOf(const RecordView& record) {
  const double year = record.year();
  const std::optional<int> month = monthIndex(record.month());
  if (!month || !std::isfinite(year) || year != std::trunc(year) || year < 1 || year > kLastYear) return std::nullopt;
  return MonthKey{year, *month};
}

// Compared pair by pair in list order: the same two records the other way round count as
// different.
bool sameRecords(const Ledger& here, const std::vector<RecordNumber>& mine, const Ledger& there,
                 const std::vector<RecordNumber>& theirs) {
  if (mine.size() != theirs.size()) return false;
  for (std::size_t i = 0; i < mine.size(); ++i)
    if (!sameAmounts(here.snapshot.record(mine[i]), there.snapshot.record(theirs[i]))) return false;
  return true;
}

}  // namespace

// Month codes count from 1 and keys from 0: month 2 becomes code "3", MARCH.
std::string monthKeyText(const MonthKey& key) {
  return std::string(MonthName::fromCode(std::to_string(key.month + 1))->word()) + " " + yearText(key.year);
}

MonthRecords monthRecords(const Ledger& ledger) {
  MonthRecords months;
  forEachUsedRecord(ledger, [&](RecordNumber n, const RecordView& r) {
    if (auto key = keyOf(r)) months[*key].push_back(n);
  });
  return months;
}

std::vector<RecordNumber> monthlessRecords(const Ledger& ledger) {
  std::vector<RecordNumber> records;
  forEachUsedRecord(ledger, [&](RecordNumber n, const RecordView& r) {
    if (!keyOf(r)) records.push_back(n);
  });
  return records;
}

// Bits, not ==, so 0 and -0 differ. Both records must be of the same kind of ledger, as a's count
// of amounts serves for b.
bool sameAmounts(const RecordView& a, const RecordView& b) {
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  if (bits(a.total()) != bits(b.total())) return false;
  for (std::size_t k = 0; k < a.amounts(); ++k)
    if (bits(a.amount(k)) != bits(b.amount(k))) return false;
  return true;
}

std::vector<MonthDifference> monthDifferences(const Ledger& here, const Ledger& there) {
  const MonthRecords mine = monthRecords(here), theirs = monthRecords(there);
  std::vector<MonthDifference> out;
  auto m = mine.begin();
  auto t = theirs.begin();
  while (m != mine.end() || t != theirs.end()) {
    // The smaller key goes first: January and March here against February and March there give
    // OnlyHere, OnlyThere, then March compared.
    if (t == theirs.end() || (m != mine.end() && m->first < t->first)) {
      out.push_back({m->first, Where::OnlyHere, m->second, {}});
      ++m;
    } else if (m == mine.end() || t->first < m->first) {
      out.push_back({t->first, Where::OnlyThere, {}, t->second});
      ++t;
    } else {
      if (!sameRecords(here, m->second, there, t->second)) out.push_back({m->first, Where::Differ, m->second, t->second});
      ++m;
      ++t;
    }
  }
  return out;
}

}  // namespace hb
