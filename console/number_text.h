// Numbers as the user types them and as the plain number form shows them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hb {

// A typed decimal (blanks around it allowed, an optional sign, digits with
// an optional point, an optional exponent) as the nearest single-precision
// value. Empty text is 0. Anything else, and a value too large for single
// precision, is no number.
std::optional<float> parseTypedNumber(std::string_view text);

// The same typed decimal as the nearest double, near enough to what was
// typed to tell whether a single holds it as typed. Empty text is 0;
// anything else, and a value too large for a double, is no number.
std::optional<double> parseTypedDecimal(std::string_view text);

// The plain number form: a blank or "-", the shortest digits, a blank; a
// whole number below ten million always in its digits.
// 1995 shows as " 1995 ".
std::string plainNumber(float value);

}  // namespace hb
