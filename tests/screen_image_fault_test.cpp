// Screen images that are damaged or are no image at all: the defined
// partial load, or a failure naming the file, and never a byte outside the
// page or a wait on something that is not a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>
#include <string>
#include <string_view>

#include "screens/screen_image.h"
#include "console/service_failure.h"
#include "tests/support/fixture.h"
#include "tests/support/table_test.h"

namespace hb {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> header(std::uint16_t offset, std::uint16_t length) {
  return {kScreenImageMark, 0x00, 0xB8, static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset >> 8),
          static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8)};
}

std::vector<std::uint8_t> imageFile(std::uint16_t offset, std::uint16_t length, std::size_t dataBytes) {
  auto bytes = header(offset, length);
  bytes.resize(bytes.size() + dataBytes, 'X');
  return bytes;
}

Page dots() {
  Page page;
  for (Cell& c : page.cells) c = {'.', 0x07};
  return page;
}

// An image file of 'X' bytes and how it is placed on a page of dots.
struct DamagedImage {
  const char* what;
  std::vector<std::uint8_t> file;
  Placement placement;
};

void PrintTo(const DamagedImage& image, std::ostream* out) { *out << image.what; }

std::uint8_t byteOf(const Page& page, std::size_t b) {
  const Cell& cell = page.cells[b / 2];
  return b % 2 == 0 ? cell.ch : cell.attr;
}

// The runs of page bytes once the image is placed, each kept as it was or
// written with the image's bytes, "kept 0-160, written 161-163, kept
// 164-3999"; bytes set to anything else show as changed.
std::string placedRuns(const DamagedImage& image) {
  const Page before = dots();
  Page page = before;
  placeScreenImage(page, parseScreenImage(image.file, "A.PIC"), image.placement);
  auto kind = [&](std::size_t b) -> std::string_view {
    const std::uint8_t now = byteOf(page, b);
    return now == byteOf(before, b) ? "kept" : now == 'X' ? "written" : "changed";
  };
  std::string runs;
  std::size_t first = 0;
  for (std::size_t b = 0; b < kPageBytes; ++b) {
    if (b + 1 < kPageBytes && kind(b + 1) == kind(b)) continue;
    if (!runs.empty()) runs += ", ";
    runs += std::string(kind(b)) + " " + std::to_string(first) + "-" + std::to_string(b);
    first = b + 1;
  }
  return runs;
}

TEST(DamagedScreenImage, PlacesOnlyWhatFallsInsideThePage) {
  test::expectResultMatches<DamagedImage, std::string>(
      {
          {{"a length larger than the page", imageFile(0, 0xFFFF, 0xFFFF), Placement::PageStart}, "written 0-3999"},
          {{"an offset that runs off the page", imageFile(3990, 100, 100), Placement::HeaderOffset},
           "kept 0-3989, written 3990-3999"},
          {{"the largest offset and length", imageFile(0xFFFF, 0xFFFF, 0xFFFF), Placement::HeaderOffset},
           "kept 0-3999"},
          {{"an odd offset", imageFile(161, 3, 3), Placement::HeaderOffset},
           "kept 0-160, written 161-163, kept 164-3999"},
          {{"a length larger than the file", imageFile(0, 4000, 5), Placement::PageStart}, "written 0-4, kept 5-3999"},
      },
      placedRuns);
}

class ScreenLibraryFault : public ::testing::Test {
 protected:
  test::TempDir current, installed;
  ScreenLibrary library{{current.path(), installed.path()}};

  void SetUp() override { test::writeBytes(installed.path() / "VELM.002", imageFile(0, 2, 2)); }

  std::string failureOf(const char* name) {
    try {
      library.load(name);
    } catch (const ServiceFailure& failure) {
      return failure.what();
    }
    return "loaded";
  }
};

// What the user put in the current directory in an image's place is
// reported, not passed over for the installed image.
TEST_F(ScreenLibraryFault, SomethingThatIsNoFileInAnImagesPlaceIsReported) {
  fs::create_directory(current.path() / "VELM.002");
  EXPECT_EQ(failureOf("VELM.002"), "VELM.002: cannot load screen image: Is a directory");
  fs::remove(current.path() / "VELM.002");
  // A pipe with no writer: reading it would wait for ever.
  ASSERT_EQ(::mkfifo((current.path() / "VELM.002").c_str(), 0600), 0);
  EXPECT_EQ(failureOf("VELM.002"), "VELM.002: cannot load screen image: not a regular file");
}

TEST_F(ScreenLibraryFault, AHugeFileLoadsNoMoreThanItsHeaderCanDescribe) {
  const fs::path huge = current.path() / "VELM.002";
  for (std::uint16_t length : {std::uint16_t{4000}, std::uint16_t{0xFFFF}}) {
    test::writeBytes(huge, imageFile(0, length, kPageBytes));
    fs::resize_file(huge, std::uintmax_t{1} << 32);  // sparse: no disk used
    EXPECT_EQ(library.load("VELM.002").data.size(), length);
  }
}

}  // namespace
}  // namespace hb
