// CSV as RFC 4180 has it, written a row at a time: fields between commas,
// quoted where they must be, each row ended by CRLF. Every CSV the
// commands write goes through one CsvLine.
#pragma once

#include <string>
#include <string_view>

namespace hb {

inline constexpr std::string_view kCsvLineEnd = "\r\n";

// One row appended to out, field by field.
class CsvLine {
 public:
  explicit CsvLine(std::string& out) : out_(out) {}
  // The next field, quoted where it must be.
  void field(std::string_view text);
  // The next field, appended by the caller to the text returned: digits,
  // which need no quotes.
  std::string& next() {
    if (!first_) out_ += ',';
    first_ = false;
    return out_;
  }
  void empty(std::size_t fields);
  // Ends the row.
  void end() { out_ += kCsvLineEnd; }

 private:
  std::string& out_;
  bool first_ = true;
};

}  // namespace hb
