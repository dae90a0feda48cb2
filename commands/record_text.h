// A record's text for the exports, made by pointer in a buffer on the stack
// and appended to the output in one piece: a full export writes a few
// hundred thousand fields, each of which would otherwise be an append of
// its own. Each export states the most its record takes and checks it
// against kRecordRoom when it is built.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

#include "records/record_file.h"

namespace hb {

class RecordText {
 public:
  static constexpr std::size_t kRecordRoom = 8192;

  void put(char c) { *at_++ = c; }
  void put(std::string_view text) { at_ = std::copy(text.begin(), text.end(), at_); }
  // Count blanks, at most Most: one copy of a fixed size in place of a fill
  // of a varying one, the rest overwritten by what comes next.
  template <std::size_t Most>
  void putBlanks(std::size_t count) {
    static constexpr auto kBlanks = [] {
      std::array<char, Most> blanks{};
      blanks.fill(' ');
      return blanks;
    }();
    std::copy(kBlanks.begin(), kBlanks.end(), at_);
    at_ += std::min(count, Most);
  }
  void putNumber(RecordNumber n) { at_ = std::to_chars(at_, at_ + 8, n).ptr; }
  // For a formatter that writes at a place and returns its end: putAmount,
  // putYear.
  void put(char* (*write)(char*, double), double value) { at_ = write(at_, value); }
  // For a writer of many pieces at once, by pointer: write(at) writes at at,
  // within the room its export states, and returns its end.
  template <std::invocable<char*> Write>
  void put(Write&& write) { at_ = write(at_); }
  std::string_view text() const { return {bytes_, static_cast<std::size_t>(at_ - bytes_)}; }

 private:
  char bytes_[kRecordRoom];
  char* at_ = bytes_;
};

}  // namespace hb
