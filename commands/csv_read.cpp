#include "commands/csv_read.h"

#include <algorithm>
#include <array>

namespace hb {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string upperCase(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), upper);
  return out;
}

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
  row.fields.clear();
  for (;;) {
    const std::size_t number = row.fields.size() + 1;
    row.fields.push_back(atEnd() || text_[at_] != '"' ? plainField(row, number) : quotedField(row, number));
    if (atEnd()) break;
    if (atLineEnd()) {
      passLineEnd();
      break;
    }
    ++at_;  // the comma
  }
  return true;
}

std::string& CsvReader::roomFor(std::size_t number) {
  while (room_.size() < number) room_.emplace_back();
  std::string& room = room_[number - 1];
  room.clear();
  return room;
}

// A field ends at a comma or a line end; a quote inside it is a fault.
std::string_view CsvReader::plainField(CsvRow& row, std::size_t number) {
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
  return {text_.data() + start, at_ - start};
}

// From the opening quote to the closing one, line ends kept as they are;
// what follows it up to the next comma or line end is a fault, kept in the
// field. The field is the text between the quotes until a doubled quote
// makes it differ, and is copied to its room from there.
std::string_view CsvReader::quotedField(CsvRow& row, std::size_t number) {
  ++at_;
  const std::size_t start = at_;
  std::size_t from = start;  // the first byte not yet in the room
  std::string* room = nullptr;
  std::size_t end = 0;
  for (;;) {
    if (atEnd()) {
      noteFault(row, "field " + std::to_string(number) + " opens a quote that is never closed");
      end = at_;
      break;
    }
    const char c = text_[at_];
    if (c == '"' && at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
      if (!room) room = &roomFor(number);
      room->append(text_.substr(from, at_ + 1 - from));
      at_ += 2;
      from = at_;
    } else if (c == '"') {
      end = at_++;
      break;
    } else if (atLineEnd()) {
      passLineEnd();
    } else {
      ++at_;
    }
  }
  if (!atEnd() && text_[at_] != ',' && !atLineEnd()) {
    noteFault(row, "text after the closing quote of field " + std::to_string(number));
    if (!room) room = &roomFor(number);
    room->append(text_.substr(from, end - from));
    room->append(plainField(row, number));
    return *room;
  }
  if (!room) return text_.substr(start, end - start);
  room->append(text_.substr(from, end - from));
  return *room;
}

}  // namespace hb
