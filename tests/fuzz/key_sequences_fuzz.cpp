// Any bytes as a terminal might send them. Every key read is one character
// or NUL and a scan code, nothing is held once the escape delay has passed,
// and the keys do not depend on how the bytes were split between reads:
// byte by byte they are the same keys as all at once.
#include <cstdint>
#include <string_view>
#include <vector>

#include "terminal/terminal_sequences.h"
#include "tests/fuzz/fuzz_checks.h"

namespace {

std::vector<hb::Decoded> decoded(std::string_view bytes, bool oneByOne) {
  hb::KeyDecoder decoder;
  std::vector<hb::Decoded> out;
  auto collect = [&] {
    while (auto d = decoder.next()) out.push_back(*d);
  };
  if (oneByOne) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      decoder.feed(bytes.substr(i, 1));
      collect();
    }
  } else {
    decoder.feed(bytes);
    collect();
  }
  decoder.expire();
  collect();
  HB_REQUIRE(!decoder.holding());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<hb::Decoded> whole = decoded(bytes, false);
  HB_REQUIRE(whole.size() <= bytes.size());
  for (const hb::Decoded& d : whole) {
    const hb::Key* key = std::get_if<hb::Key>(&d);
    if (key == nullptr) continue;
    HB_REQUIRE(key->code().size() == 1 || (key->code().size() == 2 && key->code()[0] == '\0'));
  }
  HB_REQUIRE(decoded(bytes, true) == whole);
  return 0;
}
