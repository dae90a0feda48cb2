// What the fuzz targets check on every input. A property that does not hold
// aborts the target, and libFuzzer keeps the input that broke it.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "forms/conventions.h"

#define HB_REQUIRE(condition)                                                                \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (false)

namespace hb::fuzz {

// Every mask shows a number with its whole part and two cents, and what is
// no number as "%" and its name, between the mask's own signs and blanks.
inline void requireMoneyShown(double value) {
  for (MoneyMask mask : {MoneyMask::Amount, MoneyMask::Total, MoneyMask::Box}) {
    const std::string text = formatMoney(value, mask);
    std::string_view shown = text;
    const bool box = mask == MoneyMask::Box;
    HB_REQUIRE(shown.starts_with(box ? " $" : "$"));
    if (box) {
      HB_REQUIRE(shown.ends_with(' '));
      shown.remove_suffix(1);
    }
    if (!std::isfinite(value)) {
      HB_REQUIRE(shown.ends_with(std::isnan(value) ? "%NAN" : value < 0 ? "%-INF" : "%INF"));
      continue;
    }
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    HB_REQUIRE(shown.size() >= 5);
    const std::string_view cents = shown.substr(shown.size() - 4);
    HB_REQUIRE(digit(cents[0]) && cents[1] == '.' && digit(cents[2]) && digit(cents[3]));
  }
}

}  // namespace hb::fuzz
