// The README's pictures of the page: the PC's colours, blinking cells and
// the characters that XML reserves.
#include <gtest/gtest.h>

#include "tests/support/table_test.h"
#include "tools/screenshot/page_svg.h"

namespace hb {
namespace {

// Colour 6 breaks the pattern of the dark colours: red and green at AA would give #AAAA00, but its
// green is halved to 55.
TEST(PageSvg, ColoursAreThePcsOwnWithBrownNotDarkYellow) {
  test::expectResultMatches<int, std::string>({{0, "#000000"},
                                               {1, "#0000AA"},
                                               {4, "#AA0000"},
                                               {6, "#AA5500"},
                                               {7, "#AAAAAA"},
                                               {8, "#555555"},
                                               {9, "#5555FF"},
                                               {14, "#FFFF55"},
                                               {15, "#FFFFFF"}},
                                              screenshot::pcColour);
}

TEST(PageSvg, TextIsEscapedAndABlinkingCellShowsItsColours) {
  Page page;
  const std::string text = "<a&b>\"'";
  // Attribute 0xCE splits into E, colour 14 for the character, and C, which is the blink bit 8
  // plus background 4. The seven characters fill columns 5 to 11.
  for (std::size_t i = 0; i < text.size(); ++i)
    page.at({3, 5 + static_cast<int>(i)}) = {static_cast<std::uint8_t>(text[i]), 0xCE};  // blinking yellow on red
  page.at({3, 12}) = {0x01, 0xCE};  // the smiley, as UTF-8
  const std::string svg = screenshot::pageSvg(page, {}, "a <title> & more");

  EXPECT_NE(svg.find("<title>a &lt;title&gt; &amp; more</title>"), std::string::npos);
  // The blink bit is left out of the background, so the fill is colour 4 and not 12. Eight
  // neighbouring cells of one attribute, each 10 wide, share a single rectangle of 80.
  EXPECT_NE(svg.find("<rect x=\"52\" y=\"52\" width=\"80\" height=\"20\" fill=\"#AA0000\"/>"), std::string::npos)
      << svg;
  // Each character has its own x, 10 apart, which keeps it in its column whatever the font's
  // widths.
  EXPECT_NE(svg.find("<text x=\"52 62 72 82 92 102 112 122\" y=\"67\" fill=\"#FFFF55\">"
                     "&lt;a&amp;b&gt;&quot;&apos;\u263A</text>"),
            std::string::npos)
      << svg;
  EXPECT_EQ(svg.find("<a&b>"), std::string::npos);
}

}  // namespace
}  // namespace hb
