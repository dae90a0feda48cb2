// The month of a record, as both record files store it, and the words and
// codes that name one.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace hb {

// The month words from January, as both record files store them.
inline constexpr std::array<std::string_view, 12> kMonthWords = {
    "JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE",
    "JULY", "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

// A month as both record files store it: the upper-case English word,
// left-aligned and filled with blanks to 9 characters.
class MonthName {
 public:
  static constexpr std::size_t kLength = 9;

  // "1" to "12" exactly; "01", "13" and "JAN" are no month code.
  static std::optional<MonthName> fromCode(std::string_view code);
  // "JANUARY" to "DECEMBER" exactly.
  static std::optional<MonthName> fromWord(std::string_view word);
  // The 9 characters of a record's month field, kept as they are stored.
  static MonthName stored(std::string_view nineCharacters);

  std::string_view text() const { return {chars_.data(), kLength}; }
  // The word without its trailing blanks.
  std::string_view word() const;
  friend bool operator==(const MonthName&, const MonthName&) = default;

 private:
  explicit MonthName(std::string_view text);
  std::array<char, kLength> chars_{};
};

}  // namespace hb
