// The reading of colours from what tmux captures, on which every colour
// assertion of the end-to-end tests rests: a misread would pass a wrong
// colour or fail a right one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/cell_look.h"
#include "tests/support/table_test.h"

namespace hb::e2e {
namespace {

using test::expectResultMatches;

CellLook lookAfter(std::string_view parameters) {
  CellLook look;
  applySgr(look, parameters);
  return look;
}

CellLook fg(std::string colour) { return {std::move(colour), ""}; }
CellLook bg(std::string colour) { return {"", std::move(colour)}; }
const CellLook kPlain;
const CellLook kBold{"", "", true};
const CellLook kBlink{"", "", false, true};
const CellLook kReverse{"", "", false, false, true};

TEST(CellLookSgr, SetsAndClearsEachColourAndAttribute) {
  const CellLook all{"38;5;227", "48;5;19", true, true, true};
  expectResultMatches<std::string_view, CellLook>(
      {
          {"1", kBold},
          {"5", kBlink},
          {"7", kReverse},
          {"1;22", kPlain},
          {"5;25", kPlain},
          {"7;27", kPlain},
          {"31", fg("31")},
          {"97", fg("97")},
          {"44", bg("44")},
          {"107", bg("107")},
          {"31;39", kPlain},
          {"44;49", kPlain},
          {"38;5;227;48;5;19;1;5;7", all},
          {"38;5;227;48;5;19;1;5;7;0", kPlain},
          {"38;2;255;255;85", fg("38;2;255;255;85")},
          {"48;2;0;0;170", bg("48;2;0;0;170")},
          // The numbers of a colour are not attributes or colours of their own.
          {"38;5;5", fg("38;5;5")},
          {"48;5;1;38;5;7", {"38;5;7", "48;5;1"}},
          {"38;2;1;5;7;5", {"38;2;1;5;7", "", false, true}},
          {"48;2;1;44;2", bg("48;2;1;44;2")},
      },
      lookAfter);
}

TEST(CellLookRows, OneLookAGlyphCarriedFromRowToRow) {
  const CellLook brown = bg("48;5;130");
  using Rows = std::vector<std::string>;
  using Looks = std::vector<std::vector<CellLook>>;
  expectResultMatches<Rows, Looks>(
      {
          {{"ab"}, {{kPlain, kPlain}}},
          {{"a\x1b[48;5;130mb"}, {{kPlain, brown}}},
          {{"\x1b[1ma", "b\x1b[mc"}, {{kBold}, {kBold, kPlain}}},  // ESC[m resets
          // UTF-8 glyphs of two and three bytes are one cell each.
          {{"é═a"}, {{kPlain, kPlain, kPlain}}},
          // The shifts to and from the line-drawing set take no cell.
          {{"\x0elqk\x0fx"}, {{kPlain, kPlain, kPlain, kPlain}}},
          // Other sequences take no cell and change no look.
          {{"\x1b[1m\x1b[2Ka"}, {{kBold}}},
          // A sequence cut off at the end of a row ends the row's cells.
          {{"ab\x1b[38;5", "c"}, {{kPlain, kPlain}, {kPlain}}},
          {{"", "a"}, {{}, {kPlain}}},
      },
      cellLooks);
}

}  // namespace
}  // namespace hb::e2e
