// The line, block and shade characters of code page 437 as shapes in their
// cell, so that boxes join and shading fills whatever font draws the text.
#pragma once

#include <cstdint>
#include <vector>

namespace hb::screenshot {

inline constexpr double kCellWidth = 10;
inline constexpr double kCellHeight = 20;

// A rectangle in the cell's foreground colour, from the cell's top left.
struct Shape {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double share = 1;  // of the area lit in the foreground colour: the shades' dots
  friend bool operator==(const Shape&, const Shape&) = default;
};

// The shapes of a box drawing, block or shade character; none for a
// character that is drawn as text.
std::vector<Shape> cellArt(std::uint8_t code);

}  // namespace hb::screenshot
