// The usual row of an import, exactly as the export wrote it for a record
// in use, read straight from its line in one pass: no fields split out,
// nothing allocated. Nearly every row of an import is one, so this is what
// an import costs. Such a row keeps every value of its record, as the
// general reading (RowReader) keeps each cell left as exported, and has
// nothing to say; any other row is left to that reading, which words what
// became of it.
#pragma once

#include <cstddef>
#include <string_view>

#include "commands/books.h"
#include "records/ledger_file.h"

namespace hb {

// The bytes readExportedRow may look at from a row's front: 16 for each
// cell, the most one takes as exported, its comma with it, and 16 more, as
// it reads 16 bytes at a time. A row that takes more is not one it reads.
std::size_t exportedRowRoom(const RecordLayout& layout);

struct ExportedRow {
  RecordNumber record = 0;
  std::size_t length = 0;  // its bytes and its line end's, LF or CRLF; 0 for none
};

// The row at the front of text (which holds at least exportedRowRoom bytes)
// when it is the row of a record in use as exported: plain cells, record
// and year in their digits, the month word as stored, each amount and the
// total the cents of the stored value. None for any other row. Such a row
// keeps every value of its record (keptMonth).
ExportedRow readExportedRow(std::string_view text, const Ledger& ledger);

// The values a row read by readExportedRow keeps: its record's, each of
// which it has found a single.
void keptMonth(const RecordView& record, MonthEntry& entry);

}  // namespace hb
