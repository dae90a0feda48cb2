// Loading screen images: where their bytes go and how damaged files fail.
#include <gtest/gtest.h>

#include "screens/screen_image.h"
#include "console/service_failure.h"
#include "tests/support/fixture.h"
#include "tests/support/table_test.h"

namespace hb {
namespace {

// Builds screen images in memory and checks both halves of their use: where their bytes land on a
// page, and how files turn into images and back. The placement tests put images of alternating
// character and attribute bytes on a page of dots, so a cell that still shows a dot was not
// written. The file tests encode and parse byte vectors, and compare either the fields or the text
// of the failure. The library tests write encoded images into temporary directories and load them
// by name.
ScreenImage imageOf(std::size_t bytes, std::uint16_t offset = 0, std::uint8_t fill = 'X') {
  ScreenImage image;
  image.offset = offset;
  for (std::size_t i = 0; i < bytes; ++i) image.data.push_back(i % 2 == 0 ? fill : 0x4E);
  return image;
}

Page pageOf(std::uint8_t ch) {
  Page page;
  for (Cell& c : page.cells) c = {ch, 0x07};
  return page;
}

TEST(ScreenImagePlacement, FullShortAndLongImages) {
  Page full = pageOf('.');
  placeScreenImage(full, imageOf(4000), Placement::PageStart);
  for (const Cell& c : full.cells) EXPECT_EQ(c, (Cell{'X', 0x4E}));

  Page longer = pageOf('.');
  // The page holds 4000 bytes, 80 x 25 cells of two bytes each, so the last 96 of these 4096 must
  // be dropped and the page must equal the full one.
  placeScreenImage(longer, imageOf(4096), Placement::PageStart);
  EXPECT_EQ(longer, full);

  // 2000 bytes: rows 1 to 12 and columns 1 to 40 of row 13.
  Page half = pageOf('.');
  placeScreenImage(half, imageOf(2000), Placement::PageStart);
  EXPECT_EQ(half.at({12, 80}).ch, 'X');
  EXPECT_EQ(half.at({13, 40}).ch, 'X');
  EXPECT_EQ(half.at({13, 41}).ch, '.');
  EXPECT_EQ(half.at({25, 80}).ch, '.');
}

TEST(ScreenImagePlacement, OpeningScreensUseTheHeaderOffset) {
  Page page = pageOf('.');
  // Offset 160 is one row of 80 two-byte cells, so the data starts at (2,1). It would run to byte
  // 4159, and what lies past 3999 is cut off.
  placeScreenImage(page, imageOf(4000, 160), Placement::HeaderOffset);
  EXPECT_EQ(page.at({1, 80}).ch, '.');
  EXPECT_EQ(page.at({2, 1}), (Cell{'X', 0x4E}));
  EXPECT_EQ(page.at({25, 80}).ch, 'X');

  // Every other screen starts at (1,1) whatever the header says.
  Page other = pageOf('.');
  placeScreenImage(other, imageOf(160, 160), Placement::PageStart);
  EXPECT_EQ(other.at({1, 1}).ch, 'X');
  EXPECT_EQ(other.at({2, 1}).ch, '.');

  // An offset past the page shows nothing.
  Page past = pageOf('.');
  // 4000 is the first offset outside the page, whose last byte is 3999.
  placeScreenImage(past, imageOf(100, 4000), Placement::HeaderOffset);
  EXPECT_EQ(past, pageOf('.'));
}

TEST(ScreenImageFile, RoundTripsThroughItsBytes) {
  // Seven bytes at offset 161 make both length and offset odd, so nothing may be rounded to whole
  // cells. The file is then the 7-byte header plus 7 bytes of data.
  ScreenImage image = imageOf(7, 161, 0xC9);
  image.segment = 0xB000;
  auto bytes = encodeScreenImage(image);
  EXPECT_EQ(bytes.size(), 14u);
  EXPECT_EQ(bytes[0], 0xFD);
  ScreenImage back = parseScreenImage(bytes, "X");
  EXPECT_EQ(back.segment, 0xB000);
  EXPECT_EQ(back.offset, 161);
  EXPECT_EQ(back.data, image.data);
}

// The failure a file named A.PIC is refused with, or how many data bytes of
// it load.
std::string loaded(const std::vector<std::uint8_t>& file) {
  try {
    return std::to_string(parseScreenImage(file, "A.PIC").data.size()) + " data bytes";
  } catch (const ServiceFailure& failure) {
    return failure.what();
  }
}

TEST(ScreenImageFile, DamagedFilesFailClearlyOrLoadWhatTheyHold) {
  // The length field is stored low byte first: 0xA0, 0x0F states 4000 bytes, while three follow
  // the header.
  test::expectResultMatches<std::vector<std::uint8_t>, std::string>(
      {
          {{}, "A.PIC: not a screen image: 0 bytes, too short for its 7-byte header"},
          {{0xFD, 0, 0xB8, 0}, "A.PIC: not a screen image: 4 bytes, too short for its 7-byte header"},
          {{0xFE, 0, 0xB8, 0, 0, 2, 0, 'a', 7}, "A.PIC: not a screen image: its first byte is not FDh"},
          // A length larger than the file loads the bytes that are there.
          {{0xFD, 0, 0xB8, 0, 0, 0xA0, 0x0F, 'a', 7, 'b'}, "3 data bytes"},
          {{0xFD, 0, 0xB8, 0, 0, 0, 0}, "0 data bytes"},
      },
      loaded);
}

TEST(ScreenLibrary, LooksInTheCurrentDirectoryFirstThenTheInstalledImages) {
  test::TempDir current, installed;
  test::writeBytes(installed.path() / "VELM.002", encodeScreenImage(imageOf(2, 0, 'I')));
  ScreenLibrary library({current.path(), installed.path()});
  EXPECT_EQ(library.load("VELM.002").data[0], 'I');
  // The same library object must find this file although it has already loaded the installed one,
  // so an earlier result may not be reused.
  test::writeBytes(current.path() / "VELM.002", encodeScreenImage(imageOf(2, 0, 'C')));
  EXPECT_EQ(library.load("VELM.002").data[0], 'C');
  try {
    library.load("ADVER.001");
    FAIL();
  } catch (const ServiceFailure& failure) {
    EXPECT_EQ(failure.what(), "ADVER.001: cannot load screen image: No such file or directory in any of:\n  " +
                                  current.path().string() + "\n  " + installed.path().string() +
                                  "\nInstall the screen images with homebooks (cmake --install, or its package),"
                                  "\nor put them into one of these directories.");
  }
}

}  // namespace
}  // namespace hb
