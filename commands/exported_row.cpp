/*
 * Overwrites a month entry with one record's values, each narrowed to a single; the caller must
 * know them exact.
 */
#include "commands/exported_row.h"

namespace hb {

void keptMonth(const RecordView& record, MonthEntry& entry) {
  entry.year = static_cast<float>(record.year());
  entry.month = record.month();
  entry.amounts.resize(record.amounts());
  for (std::size_t k = 0; k < record.amounts(); ++k) entry.amounts[k] = static_cast<float>(record.amount(k));
  entry.total = static_cast<float>(record.total());
}

}  // namespace hb
