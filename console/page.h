// The 80x25 colour text page: what the program writes, kept exactly as the
// PC stores it (a code page 437 character and an attribute byte per cell).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace hb {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;
inline constexpr int kCells = kRows * kCols;
inline constexpr std::size_t kPageBytes = kCells * 2;  // 4000

// Attribute byte: foreground in bits 0-3, background in bits 4-6, blink in bit 7.
using Attribute = std::uint8_t;

struct Cell {
  std::uint8_t ch = ' ';
  Attribute attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A foreground of 0-31 (16-31 is 0-15 blinking) on a background of 0-7.
struct Colours {
  int fg = 7;
  int bg = 0;
  constexpr Attribute attribute() const {
    return static_cast<Attribute>((fg & 0x0F) | ((bg & 0x07) << 4) | ((fg & 0x10) ? 0x80 : 0));
  }
  friend bool operator==(const Colours&, const Colours&) = default;
};

// A (row, column) position counted from (1,1) at the top left.
struct Position {
  int row = 1;
  int col = 1;
  friend bool operator==(const Position&, const Position&) = default;
};

struct Page {
  std::array<Cell, kCells> cells{};
  int border = 0;  // PC colour 0-15 around the page

  Cell& at(Position p) { return cells[static_cast<std::size_t>((p.row - 1) * kCols + (p.col - 1))]; }
  const Cell& at(Position p) const {
    return cells[static_cast<std::size_t>((p.row - 1) * kCols + (p.col - 1))];
  }
  // Byte b of the page memory as the PC lays it out: even bytes are
  // characters, odd bytes attributes.
  void setByte(std::size_t b, std::uint8_t value) {
    Cell& c = cells[b / 2];
    (b % 2 == 0 ? c.ch : c.attr) = value;
  }
  friend bool operator==(const Page&, const Page&) = default;
};

}  // namespace hb
