// Any bytes as a screen image file. Only a file too short for its header or
// without the mark is refused; what loads keeps the file's data bytes, reads
// back the same once encoded, and on a page changes exactly the bytes it
// covers, whatever its offset and length say.
#include <algorithm>
#include <cstdint>
#include <span>

#include "screens/screen_image.h"
#include "console/service_failure.h"
#include "tests/fuzz/fuzz_checks.h"

namespace {

using hb::Page;
using hb::Placement;
using hb::ScreenImage;

// A page whose every byte differs from its neighbours', so that a byte
// written in the wrong place shows.
Page patternedPage() {
  Page page;
  for (std::size_t b = 0; b < hb::kPageBytes; ++b) page.setByte(b, static_cast<std::uint8_t>(b * 7 + 3));
  return page;
}

std::uint8_t byteOf(const Page& page, std::size_t b) {
  const hb::Cell& cell = page.cells[b / 2];
  return b % 2 == 0 ? cell.ch : cell.attr;
}

void checkPlacement(const ScreenImage& image, Placement placement) {
  const Page before = patternedPage();
  Page page = before;
  hb::placeScreenImage(page, image, placement);
  const std::size_t start = placement == Placement::HeaderOffset ? image.offset : 0;
  for (std::size_t b = 0; b < hb::kPageBytes; ++b) {
    const bool covered = b >= start && b - start < image.data.size();
    HB_REQUIRE(byteOf(page, b) == (covered ? image.data[b - start] : byteOf(before, b)));
  }
  HB_REQUIRE(page.border == before.border);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  ScreenImage image;
  try {
    image = hb::parseScreenImage(bytes, "FUZZ.PIC");
  } catch (const hb::ServiceFailure&) {
    HB_REQUIRE(size < hb::kScreenImageHeader || data[0] != hb::kScreenImageMark);
    return 0;
  }
  const auto body = bytes.subspan(hb::kScreenImageHeader);
  const std::size_t length = data[5] | (data[6] << 8);
  HB_REQUIRE(image.data.size() == std::min(length, body.size()));
  HB_REQUIRE(std::equal(image.data.begin(), image.data.end(), body.begin()));

  const ScreenImage again = hb::parseScreenImage(hb::encodeScreenImage(image), "FUZZ.PIC");
  HB_REQUIRE(again.segment == image.segment && again.offset == image.offset && again.data == image.data);

  checkPlacement(image, Placement::PageStart);
  checkPlacement(image, Placement::HeaderOffset);
  return 0;
}
