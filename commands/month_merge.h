// This books' ledger with the months of another version of it: every month
// only there is taken into the first free slot, as a save would put it; a
// month both have with different amounts is a conflict, which a preferred
// side settles; a month recorded twice on either side is left as this side
// has it unless theirs is preferred, and never gains a third copy.
#pragma once

#include <cstdint>
#include <vector>

#include "commands/diff_formats.h"

namespace hb {

enum class Prefer { Neither, Mine, Theirs };

struct MergePlan {
  std::vector<MonthKey> taken;      // only there, taken
  std::vector<MonthKey> conflicts;  // in both, differing, recorded once on each side
  std::vector<MonthKey> twice;      // recorded twice on a side
  std::vector<MonthKey> replaced;   // this side's records of the month replaced by theirs
  std::vector<RecordNumber> passedOver;  // records there that are no month of any year
  std::vector<std::uint8_t> bytes;  // the merged file
  bool changes = false;
};

MergePlan planMerge(const LedgerComparison& c, Prefer prefer);

}  // namespace hb
