// CSV as spreadsheets write it, read as RFC 4180 has it: fields split at
// commas, a quoted field holding commas, line breaks and its quotes
// doubled. Lines may end in CRLF, LF or CR, the last one may have no end,
// and a UTF-8 byte order mark before the first is passed over. The text is
// held whole, or read from a source a piece at a time.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <span>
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

// Fills the front of its span with the next bytes of a CSV and says how
// many; 0 at the end.
using CsvSource = std::function<std::size_t(std::span<char>)>;

// The rows one after another, each into the same CsvRow, whose fields keep
// their room: a file of ten thousand rows costs the room of one, and a
// field is copied only when its quotes are undone. Read from a source, the
// text is held a piece at a time, a piece large enough for the longest row.
class CsvReader {
 public:
  explicit CsvReader(std::string_view text);
  explicit CsvReader(CsvSource source);

  // The next row; false at the end of the text.
  bool next(CsvRow& row);

  // For a reader that knows the rows it expects and reads the usual one
  // straight from the bytes: the text held from the next row on, at least
  // least bytes of it while the text has them (the piece is refilled
  // first, which counts as reading the next row). Should the row and its
  // line end be the first length bytes, with no quote in them and no line
  // end but the last, passRow passes it as next would.
  std::string_view ahead(std::size_t least) {
    if (text_.size() - at_ < least) refill();
    return text_.substr(at_);
  }
  void passRow(std::size_t length) {
    at_ += length;
    ++line_;
  }
  // The line the next row starts on, from 1.
  std::size_t line() const { return line_; }

 private:
  void readRow(CsvRow& row);
  bool refill();
  bool atEnd() const { return at_ >= text_.size(); }
  bool atLineEnd() const { return text_[at_] == '\n' || text_[at_] == '\r'; }
  void passLineEnd();
  std::size_t plainFields(CsvRow& row, std::size_t at);
  std::string_view plainField(CsvRow& row, std::size_t number);
  std::string_view quotedField(CsvRow& row, std::size_t number);
  std::string& roomFor(std::size_t number);

  // The text read and not yet passed: the whole text, or the source's
  // bytes held in piece_.
  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
  CsvSource source_;
  std::string piece_;
  bool sourceEnded_ = true;
  // The room of field n at n - 1; a deque, so that one added leaves the
  // others, and the views of them, where they are.
  std::deque<std::string> room_;
};

}  // namespace hb
