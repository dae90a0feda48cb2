#include "commands/money.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <limits>

#include "commands/digit_pairs.h"

namespace hb {
using namespace common_amount;
namespace {

// The cents of an amount of size size (finite, not negative, below
// kLargestAmount) whose product with 100 is scaled: the product rounded to
// the nearest whole number, ties to even, as printf rounds the exact value.
// The product may be inexact; only where it lands exactly on a half does
// the part it lost, which fma gives exactly, decide the way.
double centsOfSize(double size, double scaled) {
  const double cents = nearestWhole(scaled);
  if (!onHalf(scaled, cents)) return cents;
  const double lost = std::fma(size, 100, -scaled);
  if (lost == 0) return cents;
  return lost > 0 ? std::ceil(scaled) : std::floor(scaled);
}

}  // namespace

std::optional<Cents> centsOf(double amount) {
  if (!std::isfinite(amount) || std::fabs(amount) >= kLargestAmount) return std::nullopt;
  const double size = std::fabs(amount);
  const auto cents = static_cast<Cents>(centsOfSize(size, size * 100));
  return amount < 0 ? -cents : cents;
}

namespace {

// Ten to the power of each count of digits a 64-bit whole number may have:
// sums of many amounts reach far past one amount's cents.
constexpr std::uint64_t kPowersOfTen[] = {
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
    10000000000000000ULL,
    100000000000000000ULL,
    1000000000000000000ULL,
    10000000000000000000ULL};

// How many digits whole has, 1 for 0: its bits times log10(2) (1233 / 4096)
// is the count or one short of it, and one compare tells which, in place
// of a compare for each digit.
std::size_t wholeDigitCount(std::uint64_t whole) {
  const std::uint64_t odd = whole | 1;  // the same count, and never 0
  const auto estimate = static_cast<std::size_t>(std::bit_width(odd)) * 1233 >> 12;
  return estimate + (odd >= kPowersOfTen[estimate] ? 1 : 0);
}

// The digits of whole written to end at end, from the right, two a step.
template <class Whole>
void putWholeDigits(char* end, Whole whole) {
  while (whole >= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (whole % 100), 2);
    whole /= 100;
  }
  if (whole >= 10) std::memcpy(end - 2, kDigitPairs + 2 * whole, 2);
  else end[-1] = static_cast<char>('0' + whole);
}

// "-1234.50" written at at: below a million dollars by putEightDigitMoney;
// past it the whole digits counted first, then written in place from the
// right, two a step. (Made in a buffer of its own and copied in one wide
// move, the copy waits for the narrow writes before it.)
char* putMoney(char* at, Cents cents) {
  const bool negative = cents < 0;
  std::uint64_t whole = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  if (negative) *at++ = '-';
  if (kEightDigitWords && whole < kEightDigitCents) return putEightDigitMoney(at, static_cast<std::uint32_t>(whole));
  const auto hundredths = static_cast<std::size_t>(whole % 100);
  whole /= 100;
  const std::size_t digits = wholeDigitCount(whole);
  char* const point = at + digits;
  // Most amounts' whole parts fit 32 bits, whose division by 100 is cheaper.
  if (whole <= UINT32_MAX) putWholeDigits(point, static_cast<std::uint32_t>(whole));
  else putWholeDigits(point, whole);
  *point = '.';
  std::memcpy(point + 1, kDigitPairs + 2 * hundredths, 2);
  return point + 3;
}

}  // namespace

// Grouped, written from the right into a buffer of its own and appended at
// once.
void appendMoney(std::string& out, Cents cents, bool grouped) {
  char text[32];
  if (!grouped) {
    out.append(text, putMoney(text, cents));
    return;
  }
  const bool negative = cents < 0;
  std::uint64_t size = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  char* const end = text + sizeof text;
  char* at = end - 2;
  std::memcpy(at, kDigitPairs + 2 * (size % 100), 2);
  *--at = '.';
  size /= 100;
  int digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0) *--at = ',';
    *--at = static_cast<char>('0' + size % 10);
    size /= 10;
    ++digits;
  } while (size != 0);
  if (negative) *--at = '-';
  out.append(at, static_cast<std::size_t>(end - at));
}

// The dollars of an amount of a hundred million or more, their first
// eight digits in first: the rest a digit at a time. Twelve digits is none.
int money_detail::longWholeDigits(const char* digits, std::uint64_t first, Cents& dollars) {
  dollars = valueOfDigits(first, 8);
  int count = 8;
  for (unsigned digit = digitOf(digits[count]); digit <= 9 && count <= kMostWholeDigits; digit = digitOf(digits[++count]))
    dollars = dollars * 10 + digit;
  return count;
}

// Copied into a window of its own, with room after it.
std::optional<Cents> moneyCents(std::string_view text) {
  if (text.size() >= kMoneyWindow) return std::nullopt;
  char window[kMoneyWindow] = {};
  std::memcpy(window, text.data(), text.size());
  const LeadingMoney money = leadingMoney(window);
  if (money.length == 0 || money.length != text.size()) return std::nullopt;
  return money.cents;
}

std::string moneyText(Cents cents, bool grouped) {
  std::string out;
  appendMoney(out, cents, grouped);
  return out;
}

static_assert(kAmountRoom > std::numeric_limits<double>::max_exponent10 + 5);

// Apart from the common case, so that it keeps its few instructions and
// needs no frame of its own.
[[gnu::noinline]] char* common_amount::putRareAmount(char* at, double amount) {
  if (auto cents = centsOf(amount)) return putMoney(at, *cents);
  const std::string_view word = std::isnan(amount) ? "nan" : !std::isinf(amount) ? "" : amount < 0 ? "-inf" : "inf";
  if (!word.empty()) return std::copy(word.begin(), word.end(), at);
  return at + std::snprintf(at, kAmountRoom, "%.2f", amount);
}

void appendAmount(std::string& out, double amount) {
  char text[kAmountRoom];
  out.append(text, putAmount(text, amount));
}

std::string amountText(double amount) {
  std::string out;
  appendAmount(out, amount);
  return out;
}

}  // namespace hb
