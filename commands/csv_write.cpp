/*
 * Adds text or empty fields to a CSV row, next() placing the commas.
 */
#include "commands/csv_write.h"

#include "commands/escape.h"

namespace hb {

void CsvLine::field(std::string_view text) { appendCsvField(next(), text); }

void CsvLine::empty(std::size_t fields) {
  for (std::size_t i = 0; i < fields; ++i) next();
}

}  // namespace hb
