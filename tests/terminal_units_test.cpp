// The terminal backend's decisions that need no terminal: colours and styles
// at each depth, the glyphs that stand in without UTF-8, the colour pairs
// and their reclaim, where the page goes and which cells are sent, and the
// padding of terminfo strings. The keys are in terminal_keys_test.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "terminal/terminal_colours.h"
#include "terminal/terminal_glyphs.h"
#include "terminal/terminal_layout.h"
#include "terminal/terminal_pairs.h"
#include "terminal/terminal_type.h"
#include "tests/support/table_test.h"

namespace hb {

void PrintTo(const CellStyle& s, std::ostream* out) {
  *out << "fg " << s.fg << " bg " << s.bg << (s.bold ? " bold" : "") << (s.blink ? " blink" : "")
       << (s.reverse ? " reverse" : "") << (s.hidden ? " hidden" : "");
}
void PrintTo(const Position& p, std::ostream* out) { *out << "(" << p.row << "," << p.col << ")"; }
void PrintTo(const CellRun& r, std::ostream* out) {
  PrintTo(r.at, out);
  *out << "x" << r.length;
}
void PrintTo(const PairChoice& c, std::ostream* out) { *out << "pair " << c.pair << (c.isNew ? " new" : ""); }
void PrintTo(const Placement& p, std::ostream* out) {
  if (!p.fits) *out << "too small";
  else *out << "top " << p.top << " left " << p.left << " rows " << p.visibleRows;
}

namespace {

using test::expectResultMatches;
using enum ColourDepth;

TEST(TerminalColours, TheDepthFollowsTheColoursTheTerminalReports) {
  expectResultMatches<int, ColourDepth>(
      {{0, Mono}, {2, Mono}, {8, Eight}, {15, Eight}, {16, Sixteen}, {255, Sixteen}, {256, Palette256},
       {0xFFFFFF, Palette256}, {0x1000000, Direct}},
      colourDepthFor);
}

TEST(TerminalColours, PcColoursInTheTerminalsOrders) {
  // ANSI swaps the red and blue bits: PC 1 blue is ANSI 4, PC 6 brown ANSI 3.
  expectResultMatches<int, int>({{0, 0}, {1, 4}, {2, 2}, {3, 6}, {4, 1}, {5, 5}, {6, 3}, {7, 7},
                                 {8, 8}, {9, 12}, {10, 10}, {11, 14}, {12, 9}, {13, 13}, {14, 11}, {15, 15}},
                                ansiFromPc);
  // The nearest of the xterm palette from 16 up; brown stays brown.
  expectResultMatches<int, int>({{0, 16}, {1, 19}, {4, 124}, {6, 130}, {7, 248}, {14, 227}, {15, 231}},
                                xterm256FromPc);
  expectResultMatches<int, std::uint32_t>({{0, 0x000000}, {6, 0xAA5500}, {7, 0xAAAAAA}, {8, 0x555555}, {15, 0xFFFFFF}},
                                          rgbFromPc);
}

TEST(TerminalColours, EachAttributeShowsAsTheDepthCan) {
  using In = std::pair<Attribute, ColourDepth>;
  expectResultMatches<In, CellStyle>(
      {
          {{0x6F, Palette256}, {.fg = 231, .bg = 130}},  // bright white on brown
          {{0x9E, Palette256}, {.fg = 227, .bg = 19, .blink = true}},
          {{0x6F, Direct}, {.fg = 0xFFFFFF, .bg = 0xAA5500}},
          {{0x6F, Sixteen}, {.fg = 15, .bg = 3}},
          {{0x74, Sixteen}, {.fg = 1, .bg = 7}},
          {{0x11, Sixteen}, {.fg = 4, .bg = 4}},  // unseen by its colours alone
          // Eight colours: the bright half by bold.
          {{0x6F, Eight}, {.fg = 7, .bg = 3, .bold = true}},
          {{0x0E, Eight}, {.fg = 3, .bg = 0, .bold = true}},
          {{0x74, Eight}, {.fg = 1, .bg = 7}},
          // No colours: light backgrounds reversed, the bright half bold but
          // for dark grey, text the colour of its background blank.
          {{0x70, Mono}, {.reverse = true}},
          {{0x74, Mono}, {.reverse = true}},
          {{0x1F, Mono}, {.bold = true}},
          {{0x6F, Mono}, {.bold = true}},
          {{0x08, Mono}, {}},
          {{0x9E, Mono}, {.bold = true, .blink = true}},
          {{0x11, Mono}, {.hidden = true}},
      },
      [](In in) { return styleFor(in.first, in.second); });
}

TEST(TerminalColours, TheBorderIsBlanksInItsColour) {
  using In = std::pair<int, ColourDepth>;
  expectResultMatches<In, CellStyle>(
      {{{6, Palette256}, {.fg = 130, .bg = 130}},
       {{12, Sixteen}, {.fg = 9, .bg = 9}},
       {{14, Eight}, {.fg = 3, .bg = 3}},
       {{7, Mono}, {.reverse = true}},
       {{6, Mono}, {}}},
      [](In in) { return borderStyle(in.first, in.second); });
}

TEST(TerminalGlyphs, WithoutUtf8TheLineDrawingSetOrAnAsciiLookAlike) {
  using Shown = std::pair<LineGlyph, char>;
  expectResultMatches<std::uint8_t, Shown>(
      {{0x00, {LineGlyph::None, ' '}},
       {0x01, {LineGlyph::None, 'o'}},  // the smiley
       {0x10, {LineGlyph::RightArrow, '>'}},
       {0x41, {LineGlyph::None, 'A'}},
       {0x7F, {LineGlyph::None, '^'}},  // the house
       {0x82, {LineGlyph::None, 'e'}},
       {0x9C, {LineGlyph::Sterling, 'L'}},
       {0xC9, {LineGlyph::ULCorner, '+'}},
       {0xCD, {LineGlyph::HLine, '='}},
       {0xDB, {LineGlyph::Block, '#'}},
       {0xE3, {LineGlyph::Pi, 'p'}},
       {0xFF, {LineGlyph::None, ' '}}},
      [](std::uint8_t code) {
        const FallbackGlyph glyph = fallbackGlyph(code);
        return Shown{glyph.line, glyph.ascii};
      });
}

// Requests for colour pairs at one limit, while a page of bright white on
// blue (231 on 19) in a black border (16 on 16) is shown at 256 colours.
struct PairRequests {
  int limit;
  std::vector<ColourCombination> combinations;
};

void PrintTo(const PairRequests& r, std::ostream* out) {
  *out << "limit " << r.limit << ":";
  for (auto [fg, bg] : r.combinations) *out << " " << fg << "/" << bg;
}

TEST(TerminalPairs, AreGivenOutAsNeededAndTakenBackWhenTheyRunOut) {
  Page showing;
  for (Cell& cell : showing.cells) cell = {' ', 0x1F};
  const ColourCombination text{231, 19}, border{16, 16}, a{1, 1}, b{2, 2}, c{3, 3};
  expectResultMatches<PairRequests, std::vector<PairChoice>>(
      {
          // In order, each combination keeping its pair.
          {{3, {a, b, a, c}}, {{1, true}, {2, true}, {1, false}, {3, true}}},
          // Out of pairs: those the page no longer shows are taken back and
          // defined anew.
          {{2, {a, b, c, a}}, {{1, true}, {2, true}, {2, true}, {1, true}}},
          {{2, {text, a, b, text}}, {{1, true}, {2, true}, {2, true}, {1, false}}},
          // Those it shows are kept: the rest get the default colours.
          {{2, {text, border, a, b}}, {{1, true}, {2, true}, {0, false}, {0, false}}},
          {{0, {a}}, {{0, false}}},
      },
      [&](const PairRequests& requests) {
        ColourPairs pairs(Palette256, requests.limit);
        std::vector<PairChoice> choices;
        for (auto [fg, bg] : requests.combinations) choices.push_back(pairs.pairFor(fg, bg, showing));
        return choices;
      });
}

TEST(TerminalLayout, ThePageIsCentredOrCutToTwentyFourRows) {
  using Size = std::pair<int, int>;  // rows, columns
  expectResultMatches<Size, Placement>(
      {{{25, 80}, {true, 0, 0, 25}},
       {{24, 80}, {true, 0, 0, 24}},  // the decorative row 25 cut
       {{26, 81}, {true, 0, 0, 25}},
       {{30, 90}, {true, 2, 5, 25}},
       {{100, 200}, {true, 37, 60, 25}},
       {{23, 80}, {}},
       {{25, 79}, {}}},
      [](Size size) { return placementFor(size.first, size.second); });
}

TEST(TerminalLayout, OnlyTheRunsOfChangedCellsAreSent) {
  const Page drawn;
  auto runsFor = [&](const std::vector<Position>& changed) {
    Page page = drawn;
    for (Position at : changed) page.at(at).ch = '*';
    return changedRuns(page, drawn.cells, kRows, false);
  };
  expectResultMatches<std::vector<Position>, std::vector<CellRun>>(
      {{{}, {}},
       {{{4, 40}}, {{{4, 40}, 1}}},
       {{{4, 40}, {4, 41}, {4, 42}}, {{{4, 40}, 3}}},
       {{{4, 40}, {4, 42}}, {{{4, 40}, 1}, {{4, 42}, 1}}},
       {{{4, 80}, {5, 1}}, {{{4, 80}, 1}, {{5, 1}, 1}}},  // a run never wraps
       {{{25, 1}, {1, 1}}, {{{1, 1}, 1}, {{25, 1}, 1}}}},
      runsFor);

  Page page = drawn;
  page.at({25, 3}).ch = '*';
  EXPECT_EQ(changedRuns(page, drawn.cells, kMinRows, false), std::vector<CellRun>{}) << "row 25 is cut";
  std::vector<CellRun> everyRow;
  for (int row = 1; row <= kMinRows; ++row) everyRow.push_back({{row, 1}, kCols});
  EXPECT_EQ(changedRuns(drawn, drawn.cells, kMinRows, true), everyRow);
}

TEST(TerminalLayout, ATerminalTooSmallGetsTheNoticeInLinesThatFit) {
  using Size = std::pair<int, int>;  // rows, columns
  expectResultMatches<Size, std::vector<std::string>>(
      {{{20, 60}, {"homebooks needs a terminal of at least 80x24;", "this one is 60x20. Please enlarge it."}},
       {{24, 79}, {"homebooks needs a terminal of at least 80x24; this one is 79x24.", "Please enlarge it."}},
       {{5, 10},
        {"homebooks", "needs a", "terminal", "of at", "least", "80x24;", "this one", "is 10x5.", "Please", "enlarge",
         "it."}}},
      [](Size size) { return noticeLines(size.first, size.second); });
}

TEST(TerminalType, StringsAreSentWithoutTheirPadding) {
  expectResultMatches<std::string, std::string>({{"\x1b[?1049h", "\x1b[?1049h"},
                                                 {"\x1b[H$<5>\x1b[2J", "\x1b[H\x1b[2J"},
                                                 {"$<2*/>\x07", "\x07"},
                                                 {"a$<5", "a$<5"},  // not closed: not padding
                                                 {"$5", "$5"},
                                                 {"", ""}},
                                                withoutPadding);
}

}  // namespace
}  // namespace hb
