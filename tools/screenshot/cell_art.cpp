#include "tools/screenshot/cell_art.h"

#include <algorithm>
#include <array>

namespace hb::screenshot {
namespace {

constexpr double kStroke = 1.6;  // a line's thickness
constexpr double kGap = 2.2;     // each line of a double line from the middle
constexpr double kMidX = kCellWidth / 2;
constexpr double kMidY = kCellHeight / 2;

// The arms of a box drawing character, from the middle of its cell to the
// middle of each edge: 0 none, 1 a single line, 2 a double line.
struct Arms {
  int up = 0, right = 0, down = 0, left = 0;
};

// Code page 437 0xB3-0xDA, as "up right down left".
constexpr std::array<const char*, 0xDA - 0xB3 + 1> kBoxArms = {
    "1010", "1011", "1012", "2021", "0021", "0012", "2022", "2020",  // B3 │ ┤ ╡ ╢ ╖ ╕ ╣ ║
    "0022", "2002", "2001", "1002", "0011", "1100", "1101", "0111",  // BB ╗ ╝ ╜ ╛ ┐ └ ┴ ┬
    "1110", "0101", "1111", "1210", "2120", "2200", "0220", "2202",  // C3 ├ ─ ┼ ╞ ╟ ╚ ╔ ╩
    "0222", "2220", "0202", "2222", "1202", "2101", "0212", "0121",  // CB ╦ ╠ ═ ╬ ╧ ╨ ╤ ╥
    "2100", "1200", "0210", "0120", "2121", "1212", "1001", "0110",  // D3 ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌
};

Arms armsOf(std::uint8_t code) {
  const char* a = kBoxArms[code - 0xB3];
  return {a[0] - '0', a[1] - '0', a[2] - '0', a[3] - '0'};
}

// How far short of the middle an arm's line stops (negative: past it), so
// that lines meet in corners and tees. A double arm's line looks at the
// crossing arm on its own side (near) and on the other (far); a single line
// at both crossing arms.
double doubleLineStop(int near, int far) {
  if (near == 2) return kGap;
  if (near == 1) return 0;
  return far == 2 ? -kGap : 0;
}

double singleLineStop(int before, int after) {
  if (before == 2 && after == 2) return kGap;
  if (before == 2 || after == 2) return -kGap;
  return 0;
}

// One line of an arm, from the edge to its stop and half a stroke on, so
// that it covers the line it meets. side is -1 towards the top or left
// edge, +1 towards the bottom or right; offset -1 or +1 is a double arm's
// line above or left of the middle, 0 a single line.
void addLine(std::vector<Shape>& out, bool horizontal, int side, int offset, double stop) {
  const double mid = horizontal ? kMidX : kMidY;
  const double edge = side < 0 ? 0 : (horizontal ? kCellWidth : kCellHeight);
  const double end = mid + side * (stop - kStroke / 2);
  const double from = std::min(edge, end), length = std::max(edge, end) - from;
  const double centre = (horizontal ? kMidY : kMidX) + offset * kGap;
  if (horizontal)
    out.push_back({from, centre - kStroke / 2, length, kStroke});
  else
    out.push_back({centre - kStroke / 2, from, kStroke, length});
}

// before and after are the crossing arms: up and down for a horizontal arm,
// left and right for a vertical one.
void addArm(std::vector<Shape>& out, bool horizontal, int side, int weight, int before, int after) {
  if (weight == 1) addLine(out, horizontal, side, 0, singleLineStop(before, after));
  if (weight == 2) {
    addLine(out, horizontal, side, -1, doubleLineStop(before, after));
    addLine(out, horizontal, side, +1, doubleLineStop(after, before));
  }
}

std::vector<Shape> boxShapes(std::uint8_t code) {
  const Arms a = armsOf(code);
  std::vector<Shape> out;
  addArm(out, true, -1, a.left, a.up, a.down);
  addArm(out, true, +1, a.right, a.up, a.down);
  addArm(out, false, -1, a.up, a.left, a.right);
  addArm(out, false, +1, a.down, a.left, a.right);
  return out;
}

}  // namespace

std::vector<Shape> cellArt(std::uint8_t code) {
  constexpr double w = kCellWidth, h = kCellHeight;
  switch (code) {
    case 0xB0: return {{0, 0, w, h, 0.25}};  // ░
    case 0xB1: return {{0, 0, w, h, 0.5}};   // ▒
    case 0xB2: return {{0, 0, w, h, 0.75}};  // ▓
    case 0xDB: return {{0, 0, w, h}};        // █
    case 0xDC: return {{0, h / 2, w, h / 2}};  // ▄
    case 0xDD: return {{0, 0, w / 2, h}};    // ▌
    case 0xDE: return {{w / 2, 0, w / 2, h}};  // ▐
    case 0xDF: return {{0, 0, w, h / 2}};    // ▀
    default: break;
  }
  if (code >= 0xB3 && code <= 0xDA) return boxShapes(code);
  return {};
}

}  // namespace hb::screenshot
