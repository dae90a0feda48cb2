// CSV as spreadsheets write it, read as RFC 4180 has it: fields split at
// commas, a quoted field holding commas, line breaks and its quotes
// doubled. Lines may end in CRLF, LF or CR, the last one may have no end,
// and a UTF-8 byte order mark before the first is passed over.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hb::commands {

struct CsvRow {
  std::size_t line;  // where the row starts, from 1
  std::vector<std::string> fields;
  // A quote where RFC 4180 has none, or a quoted field never closed; the
  // row's fields are then not to be trusted.
  std::string fault;
};

std::vector<CsvRow> readCsv(std::string_view text);

}  // namespace hb::commands
