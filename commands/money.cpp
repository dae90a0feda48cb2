#include "commands/money.h"

#include <cmath>
#include <cstring>
#include <cstdio>

namespace hb {
namespace {

// Adding and taking away 2^52 rounds a double below it in size to a whole
// number, ties to even, as the default rounding mode has it: nearbyint
// without the library call.
constexpr double kWhole = 0x1p52;

double roundedToWhole(double x) { return x >= 0 ? (x + kWhole) - kWhole : -((-x + kWhole) - kWhole); }

}  // namespace

// The amount times 100 is rounded to the nearest whole number, ties to even,
// as printf rounds the exact value. The product of a double and 100 may be
// inexact; only where it lands exactly on a half does the part it lost, which
// fma gives exactly, decide the way.
std::optional<Cents> centsOf(double amount) {
  if (!std::isfinite(amount) || std::fabs(amount) >= kLargestAmount) return std::nullopt;
  const double scaled = amount * 100;
  double cents = roundedToWhole(scaled);
  if (std::fabs(scaled - cents) == 0.5) {
    const double lost = std::fma(amount, 100, -scaled);
    if (lost != 0) cents = lost > 0 ? std::ceil(scaled) : std::floor(scaled);
  }
  return static_cast<Cents>(cents);
}

// "00" to "99", two digits a step.
constexpr char kDigitPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

// Written from the right into a buffer of its own and appended at once: a
// full export appends a few hundred thousand amounts.
void appendMoney(std::string& out, Cents cents, bool grouped) {
  const bool negative = cents < 0;
  std::uint64_t size = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  char text[32];
  char* const end = text + sizeof text;
  char* at = end - 2;
  std::memcpy(at, kDigitPairs + 2 * (size % 100), 2);
  *--at = '.';
  size /= 100;
  if (grouped) {
    int digits = 0;
    do {
      if (digits > 0 && digits % 3 == 0) *--at = ',';
      *--at = static_cast<char>('0' + size % 10);
      size /= 10;
      ++digits;
    } while (size != 0);
  } else {
    while (size >= 100) {
      at -= 2;
      std::memcpy(at, kDigitPairs + 2 * (size % 100), 2);
      size /= 100;
    }
    if (size >= 10) {
      at -= 2;
      std::memcpy(at, kDigitPairs + 2 * size, 2);
    } else {
      *--at = static_cast<char>('0' + size);
    }
  }
  if (negative) *--at = '-';
  out.append(at, static_cast<std::size_t>(end - at));
}

// Digit by digit: every cell of an import that was left as exported comes
// through here.
std::optional<Cents> moneyCents(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  // At most eleven digits before the point: less than kLargestAmount.
  if (text.size() < 4 || text.size() > 14 || text[text.size() - 3] != '.') return std::nullopt;
  if (text[0] == '0' && text.size() > 4) return std::nullopt;
  Cents cents = 0;
  const auto addDigit = [&](char c) {
    const auto digit = static_cast<unsigned>(c - '0');
    cents = cents * 10 + static_cast<Cents>(digit);
    return digit <= 9;
  };
  const std::size_t point = text.size() - 3;
  for (std::size_t i = 0; i < point; ++i)
    if (!addDigit(text[i])) return std::nullopt;
  if (!addDigit(text[point + 1]) || !addDigit(text[point + 2])) return std::nullopt;
  if (negative && cents == 0) return std::nullopt;
  return negative ? -cents : cents;
}

std::string moneyText(Cents cents, bool grouped) {
  std::string out;
  appendMoney(out, cents, grouped);
  return out;
}

void appendAmount(std::string& out, double amount) {
  if (auto cents = centsOf(amount)) {
    appendMoney(out, *cents, false);
  } else if (std::isnan(amount)) {
    out += "nan";
  } else if (std::isinf(amount)) {
    out += amount < 0 ? "-inf" : "inf";
  } else {
    char text[400];
    out.append(text, static_cast<std::size_t>(std::snprintf(text, sizeof text, "%.2f", amount)));
  }
}

std::string amountText(double amount) {
  std::string out;
  appendAmount(out, amount);
  return out;
}

}  // namespace hb
