// CSV as spreadsheets write it, read as RFC 4180 has it: fields split at
// commas, a quoted field holding commas, line breaks and its quotes
// doubled. Lines may end in CRLF, LF or CR, the last one may have no end,
// and a UTF-8 byte order mark before the first is passed over.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace hb {

struct CsvRow {
  std::size_t line = 0;  // where the row starts, from 1
  // Views of the text read, or of the reader's room for a field whose bytes
  // are not the text's as they stand (a doubled quote); each holds until
  // the next row is read.
  std::vector<std::string_view> fields;
  // A quote where RFC 4180 has none, or a quoted field never closed; the
  // row's fields are then not to be trusted.
  std::string fault;
};

// A field as a spreadsheet may have padded it, without its blanks at
// either end.
std::string_view trimmed(std::string_view field);
// A field in upper case, for names a spreadsheet or a user may have changed
// the case of: ASCII letters only, whatever the locale.
std::string upperCase(std::string_view field);

// The rows one after another, each into the same CsvRow, whose fields keep
// their room: a file of ten thousand rows costs the room of one, and a
// field is copied only when its quotes are undone.
class CsvReader {
 public:
  explicit CsvReader(std::string_view text);

  // The next row; false at the end of the text.
  bool next(CsvRow& row);

 private:
  bool atEnd() const { return at_ >= text_.size(); }
  bool atLineEnd() const { return text_[at_] == '\n' || text_[at_] == '\r'; }
  void passLineEnd();
  std::string_view plainField(CsvRow& row, std::size_t number);
  std::string_view quotedField(CsvRow& row, std::size_t number);
  std::string& roomFor(std::size_t number);

  std::string_view text_;
  std::size_t at_;
  std::size_t line_ = 1;
  // The room of field n at n - 1; a deque, so that one added leaves the
  // others, and the views of them, where they are.
  std::deque<std::string> room_;
};

}  // namespace hb
