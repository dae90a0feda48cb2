// Any text as typed into a number field. A value taken is finite, the same
// with blanks around the text, and read back unchanged from the plain number
// form the program shows it in; every money mask shows it with its cents.
#include <cmath>
#include <cstdint>
#include <string>

#include "console/number_text.h"
#include "tests/fuzz/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto value = hb::parseTypedNumber(text);
  if (!value) return 0;
  HB_REQUIRE(std::isfinite(*value));

  const auto padded = hb::parseTypedNumber("  " + text + " ");
  HB_REQUIRE(padded && *padded == *value);

  const auto shownBack = hb::parseTypedNumber(hb::plainNumber(*value));
  HB_REQUIRE(shownBack && *shownBack == *value);

  hb::fuzz::requireMoneyShown(*value);
  return 0;
}
