#include "commands/csv_read.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "commands/byte_words.h"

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

// Out of the way of the scan, which then keeps its place in registers.
[[gnu::noinline, gnu::cold]] void noteQuoteInside(CsvRow& row, std::size_t number) {
  noteFault(row, "a quote inside field " + std::to_string(number) + ", which does not begin with one");
}

// The eight bytes from at as one word; those past size read as commas, so
// that a scan finds a stop there.
std::uint64_t wordAt(const char* text, std::size_t at, std::size_t size) {
  if (at + 8 <= size) return wordFrom(text + at);
  char bytes[8];
  std::memset(bytes, ',', 8);
  std::memcpy(bytes, text + at, size - at);
  return wordFrom(bytes);
}

// The first byte at or after at that is at or below the comma, or size.
std::size_t nextLowByte(const char* text, std::size_t at, std::size_t size) {
  for (; at < size; at += 8)
    if (const std::uint64_t low = lowBytesOf(wordAt(text, at, size)); low != 0)
      return std::min(size, at + std::countr_zero(low) / 8);
  return size;
}

// The end of a plain field from at: the comma or line end after it, or the
// end of the text; quote says whether a quote was passed.
std::size_t plainEnd(const char* text, std::size_t at, std::size_t size, bool& quote) {
  for (;; ++at) {
    at = nextLowByte(text, at, size);
    if (at == size) return at;
    const char c = text[at];
    if (c == ',' || c == '\n' || c == '\r') return at;
    if (c == '"') quote = true;
  }
}

// A piece holds many rows, so that few are read twice (refill).
constexpr std::size_t kPieceBytes = 64 * 1024;

}  // namespace

CsvReader::CsvReader(std::string_view text)
    : text_(text), at_(text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0) {}

CsvReader::CsvReader(CsvSource source) : source_(std::move(source)), piece_(kPieceBytes, '\0'), sourceEnded_(false) {
  refill();
  if (text_.starts_with(kByteOrderMark)) at_ = kByteOrderMark.size();
}

// The bytes not yet passed are moved to the front of the piece, which
// grows when they fill it, and the source fills the rest; whether it gave
// any.
bool CsvReader::refill() {
  if (sourceEnded_) return false;
  const std::size_t kept = text_.size() - at_;
  if (kept > 0) std::memmove(piece_.data(), text_.data() + at_, kept);
  if (kept == piece_.size()) piece_.resize(2 * piece_.size());
  std::size_t filled = kept;
  while (filled < piece_.size()) {
    const std::size_t got = source_(std::span(piece_).subspan(filled));
    if (got == 0) {
      sourceEnded_ = true;
      break;
    }
    filled += got;
  }
  text_ = std::string_view(piece_.data(), filled);
  at_ = 0;
  return filled > kept;
}

// One line end, CRLF counted as one.
void CsvReader::passLineEnd() {
  if (text_[at_++] == '\r' && !atEnd() && text_[at_] == '\n') ++at_;
  ++line_;
}

// A row that reaches the end of the piece may go on past it: it is read
// again once the source has given more.
bool CsvReader::next(CsvRow& row) {
  for (;;) {
    if (atEnd() && !refill()) return false;
    const std::size_t start = at_, line = line_;
    readRow(row);
    if (!atEnd() || sourceEnded_) return true;
    at_ = start;
    line_ = line;
    refill();
  }
}

// Plain fields, the common case, are read by plainFields, and a quoted one
// by quotedField, in turn.
void CsvReader::readRow(CsvRow& row) {
  row.line = line_;
  row.fault.clear();
  row.fields.clear();
  for (;;) {
    at_ = plainFields(row, at_);
    if (atEnd()) return;
    if (atLineEnd()) {
      passLineEnd();
      return;
    }
    row.fields.push_back(quotedField(row, row.fields.size() + 1));
    if (atEnd()) return;
    if (atLineEnd()) {
      passLineEnd();
      return;
    }
    ++at_;  // the comma
  }
}

// The fields from at while they are plain, up to the line end or the end
// of the text after the last, or a quote that opens a field; where it
// stopped. Every byte of an import passes here: the text is scanned a word
// at a time for the bytes at or below the comma, and each word's stops are
// taken in turn, one field after another, the place kept in locals.
std::size_t CsvReader::plainFields(CsvRow& row, std::size_t at) {
  const char* const text = text_.data();
  const std::size_t size = text_.size();
  std::size_t start = at;  // of the field being read
  std::size_t word = at;
  std::uint64_t low = lowBytesOf(wordAt(text, word, size));
  for (;;) {
    while (low == 0) {
      word += 8;
      low = lowBytesOf(wordAt(text, word, size));
    }
    const std::size_t stop = word + static_cast<std::size_t>(std::countr_zero(low)) / 8;
    low &= low - 1;
    if (stop >= size) {
      row.fields.emplace_back(text + start, size - start);
      return size;
    }
    const char c = text[stop];
    if (c == ',') {
      row.fields.emplace_back(text + start, stop - start);
      start = stop + 1;
    } else if (c == '\n' || c == '\r') {
      row.fields.emplace_back(text + start, stop - start);
      return stop;
    } else if (c == '"') {
      if (stop == start) return stop;
      noteQuoteInside(row, row.fields.size() + 1);
    }
  }
}

std::string& CsvReader::roomFor(std::size_t number) {
  while (room_.size() < number) room_.emplace_back();
  std::string& room = room_[number - 1];
  room.clear();
  return room;
}

// The rest of a field after its closing quote, to the comma or line end;
// a quote in it is a fault.
std::string_view CsvReader::plainField(CsvRow& row, std::size_t number) {
  const std::size_t start = at_;
  bool quote = false;
  at_ = plainEnd(text_.data(), start, text_.size(), quote);
  if (quote) noteQuoteInside(row, number);
  return text_.substr(start, at_ - start);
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
