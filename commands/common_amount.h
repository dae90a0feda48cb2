// The text of the common amount, below a million in size, which the
// exports write a few hundred thousand of: written inline in their loops,
// where what it needs (the constants) is made ready once and not at each
// call. Any other amount is written apart, by putRareAmount.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace hb::common_amount {

// Adding and taking away 2^52 rounds a double below it in size to a whole
// number, ties to even, as the default rounding mode has it: nearbyint
// without the library call.
constexpr double kWhole = 0x1p52;

// A product with 100 (finite, not negative, below kLargestAmount) rounded
// to the nearest whole number, ties to even.
inline double nearestWhole(double scaled) { return (scaled + kWhole) - kWhole; }

// Whether the product lands exactly on a half, the one place where its
// rounding may differ from printf's of the exact value. (It is never
// more than a half from its nearest whole number.)
inline bool onHalf(double scaled, double whole) { return std::fabs(scaled - whole) >= 0.5; }

// Below a million dollars, the size of every amount a household keeps,
// the cents have at most eight digits. They are split all at once in one
// word, with no table: into two halves of four digits, each half into two
// pairs, each pair into two digits, a split of each kind made for every
// part of the word by one multiply by a reciprocal that the parts are too
// small to get wrong (x * 10486 >> 20 is x / 100 below 43699, x * 103 >> 10
// is x / 10 below 179), the parts kept apart by their lanes' width. This
// takes a little-endian machine, where a word's lowest byte is stored first.
constexpr bool kEightDigitWords = std::endian::native == std::endian::little;
constexpr std::uint32_t kEightDigitCents = 100'000'000;
// The largest product with 100 that is sure to round below it.
constexpr double kEightDigitScaled = kEightDigitCents - 0.5;

// The eight digits of n (below kEightDigitCents), leading zeros included,
// as bytes from 0 to 9, the first digit in the lowest byte.
inline std::uint64_t eightDigits(std::uint32_t n) {
  const std::uint32_t high = n / 10000;
  std::uint64_t parts = high | std::uint64_t{n - high * 10000} << 32;  // two in 32-bit lanes
  const std::uint64_t hundreds = (parts * 10486 >> 20) & 0x0000'007F'0000'007FULL;
  parts = hundreds | (parts - hundreds * 100) << 16;  // four in 16-bit lanes
  const std::uint64_t tens = (parts * 103 >> 10) & 0x000F'000F'000F'000FULL;
  return tens | (parts - tens * 10) << 8;  // eight in bytes
}

// "1234.50" of cents below kEightDigitCents at at, returning its end; writes
// up to 9 bytes from at. The dollars are the first six digits, shown from
// the first that is not 0, and the last of them always.
inline char* putEightDigitMoney(char* at, std::uint32_t cents) {
  const std::uint64_t digits = eightDigits(cents);
  const int zeros = std::countr_zero(digits | std::uint64_t{1} << 40) / 8;
  const std::uint64_t text = digits + 0x3030'3030'3030'3030ULL;
  const std::uint64_t dollars = text >> (8 * zeros);
  std::memcpy(at, &dollars, 8);
  at += 6 - zeros;
  const auto hundredths = static_cast<std::uint16_t>(text >> 48);
  *at = '.';
  std::memcpy(at + 1, &hundredths, 2);
  return at + 3;
}

// An amount of a million or more in size, not finite, or on a half cent,
// as putAmount writes it.
char* putRareAmount(char* at, double amount);

}  // namespace hb::common_amount
