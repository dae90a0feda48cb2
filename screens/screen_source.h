// Screen sources: a screen image as readable, diffable UTF-8 text, two
// layers of glyphs and colour keys over the page (format in
// screens/README.md), compiled to the binary image the program loads.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hb {

// A fault in a source, reported as "name:line: what is wrong" (and the
// column where a single cell is at fault).
struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The bytes of the screen image file that the source describes; name is
// the source's name as it appears in error reports.
std::vector<std::uint8_t> compileScreenSource(std::string_view text, const std::string& name);

// A source that compiles back to exactly these bytes. A file that is not a
// screen image is a ServiceFailure naming it.
std::string decompileScreenImage(std::span<const std::uint8_t> bytes, const std::string& name);

}  // namespace hb
