// The words the commands say about the books, each worded once: the month
// and the year of a record, its name, counts of things, and a record file
// that is not there.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/month_name.h"

namespace hb {

// Lines for standard error about what a command passed over.
using Notes = std::vector<std::string>;

inline constexpr int kMonths = 12;

// 0 for January to 11 for December: a month field that holds a month word as
// the program writes it, blank-filled; none for anything else.
std::optional<int> monthIndex(const MonthName& month);

namespace month_slots {

// A month field's 9 bytes as two numbers, so that telling a month word
// takes a few compares.
struct PackedMonth {
  std::uint64_t first8 = 0;
  char last = 0;

  constexpr explicit PackedMonth(std::string_view nine) : last(nine[8]) {
    std::array<char, 8> first{};
    std::copy_n(nine.begin(), first.size(), first.begin());
    first8 = std::bit_cast<std::uint64_t>(first);
  }
  bool operator==(const PackedMonth&) const = default;
};

// The month words by a hash of their second and third letters, which no
// two words share: a field is told by one compare with the only word it can be.
inline constexpr std::size_t kSlots = 32;
constexpr std::size_t slotOf(std::string_view field) {
  return (static_cast<unsigned char>(field[1]) + static_cast<unsigned char>(field[2])) % kSlots;
}

struct Slot {
  PackedMonth name{std::string_view("\0\0\0\0\0\0\0\0\0", 9)};
  int month = -1;  // none: no month word hashes here
};

inline constexpr std::array<Slot, kSlots> kSlotOfWord = [] {
  std::array<Slot, kSlots> out{};
  for (int m = 0; m < kMonths; ++m) {
    std::array<char, MonthName::kLength> stored{};
    stored.fill(' ');
    const std::string_view word = kMonthWords[static_cast<std::size_t>(m)];
    std::copy(word.begin(), word.end(), stored.begin());
    const std::string_view field(stored.data(), stored.size());
    if (out[slotOf(field)].month >= 0) throw "two month words share a slot";
    out[slotOf(field)] = {PackedMonth(field), m};
  }
  return out;
}();

}  // namespace month_slots

// The same of a record's month field where it lies, its 9 bytes; inline,
// with its table made when compiled: every record of a ledger is told.
inline std::optional<int> monthIndex(std::string_view field) {
  const month_slots::Slot& slot = month_slots::kSlotOfWord[month_slots::slotOf(field)];
  if (slot.month < 0 || !(slot.name == month_slots::PackedMonth(field))) return std::nullopt;
  return slot.month;
}

// The month field for any output: the word, or its bytes without trailing
// blanks, escaped where they cannot be shown.
std::string monthText(const MonthName& month);

// The month's first three letters, "JAN".
std::string_view monthAbbreviation(int index);

// The year in the plain number form, without its blanks: "1995", "1995.5".
std::string yearText(double year);
void appendYear(std::string& out, double year);
// The same written at at, for the exports; returns its end. The plain
// number form takes at most 50 characters, a double's shortest digits 24.
inline constexpr std::size_t kYearRoom = 64;
char* putYear(char* at, double year);

// A whole year from 1 to 9999, as nearly every year is, told without
// trunc's call.
inline bool isYearOfMonths(double year) {
  return year >= 1 && year <= 9999 && static_cast<double>(static_cast<int>(year)) == year;
}

// The digits of a whole number as to_chars writes them, at at; returns
// their end. At has room for 20 of them.
char* putWholeNumber(char* at, std::uint64_t n);
// The four digits of a number below ten thousand, with leading zeros.
char* putFourDigits(char* at, unsigned n);

// "INCOME.REC record 7". A place in the file, which may lie past the
// records the program reads.
std::string recordName(std::string_view fileName, std::uint64_t record);
void appendRecordName(std::string& out, std::string_view fileName, std::uint64_t record);
// The same written at at, which has room for the file's name and
// kRecordNameRoom more; returns its end.
inline constexpr std::size_t kRecordNameRoom = 32;
char* putRecordName(char* at, std::string_view fileName, std::uint64_t record);

// "1 record", "2 records"; many for a plural that is not one's with an s.
std::string counted(std::uint64_t n, std::string_view one, std::string_view many = {});

// "INCOME.REC: no such file in DIR: " and what comes of it.
std::string noSuchFile(std::string_view fileName, const std::filesystem::path& books, std::string_view consequence);

}  // namespace hb
