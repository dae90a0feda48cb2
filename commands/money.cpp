#include "commands/money.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace hb::commands {

// The amount times 100 is rounded to the nearest whole number, ties to even,
// as printf rounds the exact value. The product of a double and 100 may be
// inexact; only where it lands exactly on a half does the part it lost, which
// fma gives exactly, decide the way.
std::optional<Cents> centsOf(double amount) {
  if (!std::isfinite(amount) || std::fabs(amount) >= kLargestAmount) return std::nullopt;
  const double scaled = amount * 100;
  const double lost = std::fma(amount, 100, -scaled);
  double cents = std::nearbyint(scaled);
  if (lost != 0 && std::fabs(scaled - std::trunc(scaled)) == 0.5) cents = lost > 0 ? std::ceil(scaled) : std::floor(scaled);
  return static_cast<Cents>(cents);
}

std::string moneyText(Cents cents, bool grouped) {
  const bool negative = cents < 0;
  const std::uint64_t size = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, size / 100).ptr;
  const std::string_view whole(digits, static_cast<std::size_t>(end - digits));
  std::string out = negative ? "-" : "";
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (grouped && i > 0 && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  const auto part = static_cast<char>(size % 100);
  out += '.';
  out += static_cast<char>('0' + part / 10);
  out += static_cast<char>('0' + part % 10);
  return out;
}

std::string amountText(double amount) {
  if (std::isnan(amount)) return "nan";
  if (std::isinf(amount)) return amount < 0 ? "-inf" : "inf";
  if (auto cents = centsOf(amount)) return moneyText(*cents, false);
  char text[400];
  std::snprintf(text, sizeof text, "%.2f", amount);
  return text;
}

}  // namespace hb::commands
