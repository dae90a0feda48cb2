// What a code page 437 character shows as where the terminal cannot show its
// Unicode glyph (a locale that is not UTF-8): a character of the terminal's
// line-drawing set, or a plain ASCII look-alike.
#pragma once

#include <cstdint>

namespace hb {

// The line-drawing characters most terminals have (curses' ACS set).
enum class LineGlyph : std::uint8_t {
  None,
  HLine, VLine, ULCorner, URCorner, LLCorner, LRCorner, LTee, RTee, TTee, BTee, Plus,
  Board, CheckerBoard, Block, Bullet, Diamond, Degree, PlusMinus, LessEqual, GreaterEqual, Pi,
  Sterling, LeftArrow, RightArrow, UpArrow, DownArrow,
};

struct FallbackGlyph {
  LineGlyph line = LineGlyph::None;  // preferred where the terminal has it
  char ascii = ' ';                  // otherwise this
};

FallbackGlyph fallbackGlyph(std::uint8_t code);

}  // namespace hb
