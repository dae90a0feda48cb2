#include "commands/csv_read.h"

#include <array>

namespace hb::commands {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void noteFault(CsvRow& row, std::string what) {
  if (row.fault.empty()) row.fault = std::move(what);
}

}  // namespace

CsvReader::CsvReader(std::string_view text)
    : text_(text), at_(text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0) {}

// One line end, CRLF counted as one.
void CsvReader::passLineEnd() {
  if (text_[at_++] == '\r' && !atEnd() && text_[at_] == '\n') ++at_;
  ++line_;
}

bool CsvReader::next(CsvRow& row) {
  if (atEnd()) return false;
  row.line = line_;
  row.fault.clear();
  std::size_t count = 0;
  for (;;) {
    if (count == row.fields.size()) row.fields.emplace_back();
    std::string& field = row.fields[count++];
    if (atEnd() || text_[at_] != '"') plainField(row, field, count);
    else quotedField(row, field, count);
    if (atEnd()) break;
    if (atLineEnd()) {
      passLineEnd();
      break;
    }
    ++at_;  // the comma
  }
  row.fields.resize(count);
  return true;
}

// A field ends at a comma or a line end; a quote inside it is a fault.
void CsvReader::plainField(CsvRow& row, std::string& field, std::size_t number) {
  static constexpr auto kStops = [] {
    std::array<bool, 256> stops{};
    for (unsigned char c : {',', '\r', '\n', '"'}) stops[c] = true;
    return stops;
  }();
  const std::size_t start = at_;
  bool quote = false;
  for (; !atEnd(); ++at_) {
    const auto c = static_cast<unsigned char>(text_[at_]);
    if (!kStops[c]) continue;
    if (c != '"') break;
    quote = true;
  }
  if (quote) noteFault(row, "a quote inside field " + std::to_string(number) + ", which does not begin with one");
  field.assign(text_.data() + start, at_ - start);
}

// From the opening quote to the closing one; what follows it up to the
// next comma or line end is a fault, kept in the field.
void CsvReader::quotedField(CsvRow& row, std::string& field, std::size_t number) {
  field.clear();
  ++at_;
  for (;;) {
    if (atEnd()) {
      noteFault(row, "field " + std::to_string(number) + " opens a quote that is never closed");
      return;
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
    std::string rest;
    plainField(row, rest, number);
    field += rest;
  }
}

}  // namespace hb::commands
