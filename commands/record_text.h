// A record's text for the exports, made by pointer straight in the
// output's buffer: a full export writes a few hundred thousand fields,
// each of which would otherwise be an append of its own, and every record
// a copy. Each export states the most its record takes and checks it
// against kRecordRoom when it is built.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "commands/output.h"
#include "commands/wording.h"
#include "records/record_file.h"

namespace hb {

// A piece of a record's text that every record repeats (a JSON key, a
// ledger's name, a run of empty CSV fields), kept in a slot of a fixed
// size: putting it is one copy of that size, which the compiler makes a
// move or two, in place of a call to copy a varying one.
class ShortText {
 public:
  static constexpr std::size_t kRoom = 32;

  explicit ShortText(std::string_view text) : size_(static_cast<std::uint8_t>(text.size())) {
    if (text.size() > kRoom) throw std::length_error("a repeated piece of a record's text is over 32 bytes");
    std::copy(text.begin(), text.end(), bytes_.begin());
  }
  const char* slot() const { return bytes_.data(); }
  std::size_t size() const { return size_; }

 private:
  std::array<char, kRoom> bytes_{};
  std::uint8_t size_;
};

class RecordText {
 public:
  static constexpr std::size_t kRecordRoom = 8192;
  // The room a record is written in: a ShortText's copy may reach past the
  // end of the text.
  static constexpr std::size_t kWrittenRoom = kRecordRoom + ShortText::kRoom;

  explicit RecordText(char* at) : at_(at) {}
  void put(char c) { *at_++ = c; }
  void put(std::string_view text) { at_ = std::copy(text.begin(), text.end(), at_); }
  void put(const ShortText& text) {
    std::memcpy(at_, text.slot(), ShortText::kRoom);
    at_ += text.size();
  }
  void putNumber(RecordNumber n) { at_ = putWholeNumber(at_, static_cast<std::uint64_t>(n)); }
  // For a formatter that writes at a place and returns its end: putAmount,
  // putYear.
  void put(char* (*write)(char*, double), double value) { at_ = write(at_, value); }
  // For a writer of many pieces at once, by pointer: write(at) writes at at,
  // within the room its export states, and returns its end.
  template <std::invocable<char*> Write>
  void put(Write&& write) { at_ = write(at_); }
  char* end() const { return at_; }

 private:
  char* at_;
};

// One record's text, which write(RecordText&) puts, written out after
// what came before it.
template <class Write>
void putRecord(Output& output, Write&& write) {
  output.put(RecordText::kWrittenRoom, [&](char* at) {
    RecordText text(at);
    write(text);
    return text.end();
  });
}

}  // namespace hb
