// One judgement of every used record, for every command that reads them.
// An unsound record can be no month of any year: its year is not a whole
// number from 1 to 9999, its month field is no month word, or an amount is
// no money (not finite, or too large to add up in cents). A suspicious one
// is a month that looks wrong: a year far from today, a total that is not
// the sum of its amounts, a month recorded twice. check names both kinds;
// report and the journal leave the unsound out and include the suspicious,
// with a note for each; CSV and JSON keep every record as it is.
#pragma once

#include <functional>
#include <string_view>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

#include "commands/books.h"

namespace hb {

enum class Soundness { Unsound, Suspicious };

struct RecordFinding {
  Soundness kind;
  std::string what;  // "year 2026.5 is not a whole number"
};

// What makes a year no month's year: "is not a whole number", "is not a
// year from 1 to 9999"; empty for a year a month can have. The record files
// and an import's CSV are judged by it alike.
std::string_view yearFault(double year);

// What makes an amount no money: "not a finite number", "too large to add
// up" (kLargestAmount or more in size); empty for money. The record files
// and an import's CSV are judged by it alike.
std::string_view amountFault(double amount);

// The years a month of today's books is expected in: from kEarliestYear to
// the year after today's, which latestYear gives.
inline constexpr double kEarliestYear = 1900;

// Judges the used records of one ledger in record order: a month recorded
// twice is found at its second record.
class RecordJudge {
 public:
  RecordJudge(const Ledger& ledger, double latestYear) : ledger_(ledger), latestYear_(latestYear) {}

  // The findings of record n, in the order of its fields.
  std::vector<RecordFinding> judge(RecordNumber n, const RecordView& record);

 private:
  const Ledger& ledger_;
  double latestYear_;
  // A month of a year by its year and month: a ledger of 10000 months is
  // 10000 look-ups, which a hash keeps to one each.
  struct MonthHash {
    std::size_t operator()(const std::pair<double, int>& month) const {
      return std::hash<double>()(month.first) * 16 + static_cast<std::size_t>(month.second);
    }
  };
  std::unordered_map<std::pair<double, int>, RecordNumber, MonthHash> firstOfMonth_;
};

bool isUnsound(const std::vector<RecordFinding>& findings);

// Whether RecordJudge would find the record unsound, without wording why:
// for a command that passes over the sound records of other years.
bool isUnsound(const RecordView& record);

// The one note of a record a command leaves out or includes: "INCOME.REC
// record 7: year 2026.5 is not a whole number: left out", the findings of
// the kind that decided it joined by "; "; none when there is none.
std::string verdictNote(const Ledger& ledger, RecordNumber n, const std::vector<RecordFinding>& findings,
                        std::string_view leftOut, std::string_view included);

// The latest year a month of today's books is expected in: next year.
double latestYearFromToday();

}  // namespace hb
