/*
 * Makes month values from codes, words and stored fields, and gives the bare word back. Codes and
 * words are looked up in two tables matched by position, so "3" gives MARCH. Each path ends in the
 * private constructor, which cuts or pads to nine characters, so that equality compares like with
 * like.
 */
#include "records/month_name.h"

#include <algorithm>

namespace hb {
namespace {

constexpr std::array<std::string_view, 12> kMonthCodes = {"1", "2", "3", "4", "5", "6",
                                                          "7", "8", "9", "10", "11", "12"};

}  // namespace

// A record's field, the commands' usual case, is copied whole.
MonthName::MonthName(std::string_view text) {
  if (text.size() >= kLength) {
    std::copy_n(text.begin(), kLength, chars_.begin());
    return;
  }
  chars_.fill(' ');
  std::copy_n(text.begin(), text.size(), chars_.begin());
}

std::optional<MonthName> MonthName::fromCode(std::string_view code) {
  for (std::size_t i = 0; i < kMonthCodes.size(); ++i)
    if (code == kMonthCodes[i]) return MonthName(kMonthWords[i]);
  return std::nullopt;
}

std::optional<MonthName> MonthName::fromWord(std::string_view word) {
  for (std::string_view w : kMonthWords)
    if (word == w) return MonthName(w);
  return std::nullopt;
}

MonthName MonthName::stored(std::string_view nineCharacters) { return MonthName(nineCharacters); }

// The view points into this object and must not outlive it; a field of nine blanks gives an empty
// word.
std::string_view MonthName::word() const {
  std::string_view t = text();
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

}  // namespace hb
