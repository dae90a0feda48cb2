// Screen image files: a 7-byte header (mark FDh, segment, offset, length,
// little-endian) and the character and attribute bytes of the text page.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/page.h"

namespace hb {

inline constexpr std::uint8_t kScreenImageMark = 0xFD;
inline constexpr std::uint16_t kColourTextSegment = 0xB800;
inline constexpr std::size_t kScreenImageHeader = 7;

struct ScreenImage {
  std::uint16_t segment = kColourTextSegment;
  std::uint16_t offset = 0;
  std::vector<std::uint8_t> data;
};

// Where the data goes: from (1,1) whatever the header says (every screen but
// the opening ones), or from the header's offset counted in bytes from the
// start of the page (the opening screens).
enum class Placement { PageStart, HeaderOffset };

// Reads an image from the bytes of a file called name. A file too short for
// its header or without the mark is a ServiceFailure. A length field larger
// than the file loads the data the file has.
ScreenImage parseScreenImage(std::span<const std::uint8_t> bytes, const std::string& name);
std::vector<std::uint8_t> encodeScreenImage(const ScreenImage& image);

// Writes the image's bytes into the page; bytes past the 4000 of the page are
// not shown and the rest of the page stays as it was.
void placeScreenImage(Page& page, const ScreenImage& image, Placement placement);

// Finds screen image files: first in the directory the program runs in,
// then in the images that come with the program.
class ScreenLibrary {
 public:
  explicit ScreenLibrary(std::vector<std::filesystem::path> directories)
      : directories_(std::move(directories)) {}
  // The directories a program looks in: the current one first; then beside
  // the program, its screens/ (a built program in the build tree) and its
  // ../share/homebooks/screens (installed, or unpacked from the package
  // anywhere); then the directory it was built to be installed in.
  static ScreenLibrary forProgram(const std::filesystem::path& currentDirectory);

  // The image called name from the first directory that has it. A file
  // found nowhere is a ServiceFailure naming it, every directory searched
  // and how to put the images there; one found but not readable as a
  // regular file is a ServiceFailure naming it.
  ScreenImage load(std::string_view name) const;
  const std::vector<std::filesystem::path>& directories() const { return directories_; }

 private:
  std::vector<std::filesystem::path> directories_;
};

}  // namespace hb
