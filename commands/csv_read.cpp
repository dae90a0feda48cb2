#include "commands/csv_read.h"

namespace hb::commands {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

class CsvReader {
 public:
  explicit CsvReader(std::string_view text) : text_(text) {}

  std::vector<CsvRow> rows() {
    std::vector<CsvRow> rows;
    while (!atEnd()) rows.push_back(row(rows.empty() ? 0 : rows.back().fields.size()));
    return rows;
  }

 private:
  bool atEnd() const { return at_ >= text_.size(); }
  bool atLineEnd() const { return text_[at_] == '\n' || text_[at_] == '\r'; }

  // One line end, CRLF counted as one.
  void passLineEnd() {
    if (text_[at_++] == '\r' && !atEnd() && text_[at_] == '\n') ++at_;
    ++line_;
  }

  // Room for as many fields as the row before has.
  CsvRow row(std::size_t fields) {
    CsvRow row{line_, {}, {}};
    row.fields.reserve(fields);
    for (;;) {
      row.fields.push_back(atEnd() || text_[at_] != '"' ? plainField(row) : quotedField(row));
      if (atEnd()) break;
      if (atLineEnd()) {
        passLineEnd();
        break;
      }
      ++at_;  // the comma
    }
    return row;
  }

  std::string plainField(CsvRow& row) {
    const std::size_t start = at_;
    bool quote = false;
    for (; !atEnd() && text_[at_] != ',' && !atLineEnd(); ++at_) quote = quote || text_[at_] == '"';
    if (quote)
      noteFault(row, "a quote inside field " + std::to_string(row.fields.size() + 1) + ", which does not begin with one");
    return std::string(text_.substr(start, at_ - start));
  }

  // From the opening quote to the closing one; what follows it up to the
  // next comma or line end is a fault, kept in the field.
  std::string quotedField(CsvRow& row) {
    const std::size_t number = row.fields.size() + 1;
    std::string field;
    ++at_;
    for (;;) {
      if (atEnd()) {
        noteFault(row, "field " + std::to_string(number) + " opens a quote that is never closed");
        return field;
      }
      const char c = text_[at_];
      if (c == '"' && at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
        field += '"';
        at_ += 2;
      } else if (c == '"') {
        ++at_;
        break;
      } else if (atLineEnd()) {
        const std::size_t from = at_;
        passLineEnd();
        field += text_.substr(from, at_ - from);
      } else {
        field += c;
        ++at_;
      }
    }
    if (!atEnd() && text_[at_] != ',' && !atLineEnd()) {
      noteFault(row, "text after the closing quote of field " + std::to_string(number));
      field += plainField(row);
    }
    return field;
  }

  static void noteFault(CsvRow& row, std::string what) {
    if (row.fault.empty()) row.fault = std::move(what);
  }

  std::string_view text_;
  std::size_t at_ = text_.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  std::size_t line_ = 1;
};

}  // namespace

std::vector<CsvRow> readCsv(std::string_view text) { return CsvReader(text).rows(); }

}  // namespace hb::commands
