// Money as the screens show it: cents, rounded from an amount's exact
// binary value as the money masks round it, so that what a report adds up
// is what the user saw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/byte_words.h"
#include "commands/common_amount.h"

namespace hb {

using Cents = std::int64_t;

// An amount of a hundred billion or more is no money a household keeps, and
// ten thousand records of them could not be added up in cents.
inline constexpr double kLargestAmount = 1e11;

// The cents the screens show for an amount; none for one that is not finite
// or not below kLargestAmount in size.
std::optional<Cents> centsOf(double amount);

// "-1234.50"; with grouping "-1,234.50". No sign for 0.
std::string moneyText(Cents cents, bool grouped);
void appendMoney(std::string& out, Cents cents, bool grouped);

// The cents of a text as appendMoney writes it ungrouped, "-1234.50"; none
// for any other text, "1234.5" or "01234.50" too.
std::optional<Cents> moneyCents(std::string_view text);

// Such a text at the front of the bytes from at, and how many bytes it
// takes, 0 when the front is no such text: whatever follows is the
// caller's to judge, so that a row can be read cell after cell without
// being split first. It reads a word at a time: the kMoneyWindow bytes from
// at must all be there to read, the text and what follows it.
struct LeadingMoney {
  Cents cents = 0;
  std::size_t length = 0;
};
inline constexpr std::size_t kMoneyWindow = 16;

namespace money_detail {
inline constexpr int kMostWholeDigits = 11;  // less than kLargestAmount
// 0 to 9 for a digit, more for any other byte.
inline unsigned digitOf(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }
int longWholeDigits(const char* digits, std::uint64_t first, Cents& dollars);
}  // namespace money_detail

// Inline: every amount of an import left as exported comes through here.
// The dollars are told a word at a time, no zero first unless it is the
// only digit, then the point and two digits of cents.
[[gnu::always_inline]] inline LeadingMoney leadingMoney(const char* at) {
  using namespace money_detail;
  const bool negative = *at == '-';
  const char* const digits = at + negative;
  const std::uint64_t first = wordFrom(digits);
  int whole = leadingDigits(first);
  Cents dollars = 0;
  if (whole == 8) [[unlikely]]
    whole = longWholeDigits(digits, first, dollars);
  else if (whole != 0)
    dollars = valueOfDigits(first, whole);
  if (whole == 0 || whole > kMostWholeDigits || (digits[0] == '0' && whole > 1)) return {};
  const char* const point = digits + whole;
  const unsigned tens = digitOf(point[1]), ones = digitOf(point[2]);
  if (point[0] != '.' || tens > 9 || ones > 9) return {};
  const Cents cents = dollars * 100 + tens * 10 + ones;
  if (negative && cents == 0) return {};
  return LeadingMoney{negative ? -cents : cents, static_cast<std::size_t>(point + 3 - at)};
}

// An amount with two decimals: its cents, or for one too large for them the
// digits of its exact value; "nan", "inf" or "-inf" when not finite.
std::string amountText(double amount);
void appendAmount(std::string& out, double amount);

// The most putAmount writes: the digits of the largest double's exact
// value, 309, with a sign and two decimals. (It may write past the end it
// returns, within this room.)
inline constexpr std::size_t kAmountRoom = 320;
// The amount's text as appendAmount has it, written at at; returns its end.
// For the exports, which write a few hundred thousand amounts straight
// into a record's text, inline in their loops. The sign is written and
// then kept or passed over: it is kept for a
// negative amount that shows some cents, told by its sign bit (-0 shows
// none) and by the cents' carry past 32 bits when one less than 2^32 is
// added to them.
inline char* putAmount(char* at, double amount) {
  using namespace common_amount;
  const double size = std::fabs(amount);
  const double scaled = size * 100;
  if (!kEightDigitWords || !(scaled < kEightDigitScaled)) [[unlikely]] return putRareAmount(at, amount);
  const double whole = nearestWhole(scaled);
  if (onHalf(scaled, whole)) [[unlikely]] return putRareAmount(at, amount);
  const auto cents = static_cast<std::uint32_t>(whole);
  const std::uint64_t someCents = (std::uint64_t{cents} + UINT32_MAX) >> 32;
  *at = '-';
  at += (std::bit_cast<std::uint64_t>(amount) >> 63) & someCents;
  return putEightDigitMoney(at, cents);
}

}  // namespace hb
