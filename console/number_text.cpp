#include "console/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace hb {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Checks the shape [+-]digits[.digits][(E|D)[+-]digits] with at least one
// digit in the mantissa, and returns it in the form from_chars reads.
std::optional<std::string> normalisedDecimal(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::size_t digits = 0;
  while (i < s.size() && isDigit(s[i])) out += s[i++], ++digits;
  if (i < s.size() && s[i] == '.') {
    out += s[i++];
    while (i < s.size() && isDigit(s[i])) out += s[i++], ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    out += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) out += s[i++];
    std::size_t expDigits = 0;
    while (i < s.size() && isDigit(s[i])) out += s[i++], ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  if (out.front() == '.') out.insert(out.begin(), '0');
  if (negative) out.insert(out.begin(), '-');
  return out;
}

}  // namespace

std::optional<float> parseTypedNumber(std::string_view text) {
  std::string_view s = trimBlanks(text);
  if (s.empty()) return 0.0f;
  auto decimal = normalisedDecimal(s);
  if (!decimal) return std::nullopt;
  float value = 0.0f;
  const char* first = decimal->data();
  const char* last = first + decimal->size();
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec == std::errc::result_out_of_range) {
    // Too small to hold is 0; too large is no number.
    double wide = std::strtod(decimal->c_str(), nullptr);
    if (std::fabs(wide) > 1.0) return std::nullopt;
    return std::signbit(wide) ? -0.0f : 0.0f;
  }
  if (ec != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> parseTypedDecimal(std::string_view text) {
  std::string_view s = trimBlanks(text);
  if (s.empty()) return 0.0;
  auto decimal = normalisedDecimal(s);
  if (!decimal) return std::nullopt;
  double value = 0;
  const char* last = decimal->data() + decimal->size();
  auto [end, ec] = std::from_chars(decimal->data(), last, value);
  // Too small to hold is 0, as for a single.
  if (ec == std::errc::result_out_of_range && std::fabs(std::strtod(decimal->c_str(), nullptr)) < 1.0)
    return std::signbit(std::strtod(decimal->c_str(), nullptr)) ? -0.0 : 0.0;
  if (ec != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string plainNumber(float value) {
  char digits[48];
  float magnitude = std::fabs(value);
  // The shortest form would write 100000 as 1e+05: a whole number of up to
  // seven digits, the precision of a single, shows them all.
  const bool wholeDigits = magnitude < 1e7f && magnitude == std::trunc(magnitude);
  auto [end, ec] = wholeDigits ? std::to_chars(digits, digits + sizeof digits, magnitude, std::chars_format::fixed)
                               : std::to_chars(digits, digits + sizeof digits, magnitude);
  std::string out(std::signbit(value) && value != 0.0f ? "-" : " ");
  if (ec == std::errc()) out.append(digits, end);
  out += ' ';
  return out;
}

}  // namespace hb
