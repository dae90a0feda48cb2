#include "tools/screenshot/page_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "console/cp437.h"
#include "tools/screenshot/cell_art.h"

namespace hb::screenshot {
namespace {

constexpr double kFrame = 12;     // the border colour around the page
constexpr double kFontSize = 16;  // a monospace glyph is about 0.6 em wide
constexpr double kBaseline = 15;  // from the top of a cell
constexpr double kCaretHeight = 2.5;
constexpr const char* kFonts = "DejaVu Sans Mono, Menlo, Consolas, Liberation Mono, monospace";

int foreground(Attribute a) { return a & 0x0F; }
int background(Attribute a) { return (a >> 4) & 0x07; }  // bit 7 is blink, not colour

// The caret in its cell's text colour, or, where the text would not show,
// black on a light background and bright white on a dark one.
int caretColour(Attribute a) {
  if (foreground(a) != background(a)) return foreground(a);
  constexpr bool kLight[8] = {false, false, true, true, false, false, true, true};
  return kLight[background(a)] ? 0 : 15;
}

bool isBlank(std::uint8_t code) { return code == ' ' || code == 0x00 || code == 0xFF; }

// A glyph as SVG text: the characters XML gives a meaning to are escaped.
void appendGlyph(std::string& out, std::uint8_t code) {
  switch (code) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\'': out += "&apos;"; return;
    default: appendUtf8(out, cp437ToUnicode(code));
  }
}

// The picture's title, plain ASCII, escaped the same way.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) appendGlyph(out, static_cast<std::uint8_t>(c));
  return out;
}

std::string number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

double cellX(int col) { return kFrame + (col - 1) * kCellWidth; }
double cellY(int row) { return kFrame + (row - 1) * kCellHeight; }

// name="value" after an element's name; the values are numbers, colours
// and font names, none with a character to escape.
void appendAttribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += value;
  out += '"';
}

void appendRect(std::string& out, double x, double y, double w, double h, const std::string& fill) {
  out += "<rect";
  appendAttribute(out, "x", number(x));
  appendAttribute(out, "y", number(y));
  appendAttribute(out, "width", number(w));
  appendAttribute(out, "height", number(h));
  appendAttribute(out, "fill", fill);
  out += "/>\n";
}

struct Rgb {
  int red, green, blue;
};

Rgb pcRgb(int pc) {
  const int bright = (pc & 8) ? 0x55 : 0;
  return {((pc & 4) ? 0xAA : 0) + bright, pc == 6 ? 0x55 : ((pc & 2) ? 0xAA : 0) + bright,
          ((pc & 1) ? 0xAA : 0) + bright};
}

std::string hex(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.red, c.green, c.blue);
  return text;
}

// A shade as it looks from a distance: its share of foreground dots over the
// background, mixed as light mixes, in linear light rather than in sRGB's
// steps (a quarter of the dots lit in blue looks brighter than a quarter
// of the way from black to blue).
std::string shadeColour(int fg, int bg, double share) {
  auto linear = [](int v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  auto encoded = [](double l) {
    const double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
    return static_cast<int>(std::lround(c * 255));
  };
  auto mix = [&](int f, int b) { return encoded(share * linear(f) + (1 - share) * linear(b)); };
  const Rgb f = pcRgb(fg), b = pcRgb(bg);
  return hex({mix(f.red, b.red), mix(f.green, b.green), mix(f.blue, b.blue)});
}

// Runs of one background colour.
void appendBackgrounds(std::string& out, const Page& page, int row) {
  for (int col = 1; col <= kCols;) {
    const int bg = background(page.at({row, col}).attr);
    int end = col;
    while (end < kCols && background(page.at({row, end + 1}).attr) == bg) ++end;
    appendRect(out, cellX(col), cellY(row), (end - col + 1) * kCellWidth, kCellHeight, pcColour(bg));
    col = end + 1;
  }
}

struct Rect {
  double x, y, width, height;
  std::string fill;
};

// Where a rectangle lies along one axis.
struct Span {
  double start, length;
  double end() const { return start + length; }
  friend bool operator==(const Span&, const Span&) = default;
};
Span along(const Rect& r, bool horizontal) { return horizontal ? Span{r.x, r.width} : Span{r.y, r.height}; }
void stretch(Rect& r, bool horizontal, double end) { (horizontal ? r.width : r.height) = end - (horizontal ? r.x : r.y); }

// Joins the rectangles of one colour that touch along the axis and match
// across it, so that a line drawn over many cells is one rectangle, with no
// seams where the cells meet however the picture is scaled.
std::vector<Rect> joined(std::vector<Rect> rects, bool horizontal) {
  auto order = [horizontal](const Rect& r) {
    const Span across = along(r, !horizontal);
    return std::tuple(r.fill, across.start, across.length, along(r, horizontal).start);
  };
  std::sort(rects.begin(), rects.end(), [&](const Rect& a, const Rect& b) { return order(a) < order(b); });
  std::vector<Rect> out;
  for (const Rect& r : rects) {
    if (!out.empty()) {
      Rect& last = out.back();
      const Span was = along(last, horizontal), next = along(r, horizontal);
      if (last.fill == r.fill && along(last, !horizontal) == along(r, !horizontal) &&
          next.start <= was.end() + 1e-9) {
        stretch(last, horizontal, std::max(was.end(), next.end()));
        continue;
      }
    }
    out.push_back(r);
  }
  return out;
}

// The shapes of the line, block and shade characters, joined along rows,
// then down columns.
std::vector<Rect> artRects(const Page& page) {
  std::vector<Rect> rects;
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kCols; ++col) {
      const Cell cell = page.at({row, col});
      for (const Shape& s : cellArt(cell.ch)) {
        const int fg = foreground(cell.attr);
        const std::string fill = s.share == 1 ? pcColour(fg) : shadeColour(fg, background(cell.attr), s.share);
        rects.push_back({cellX(col) + s.x, cellY(row) + s.y, s.width, s.height, fill});
      }
    }
  return joined(joined(std::move(rects), true), false);
}

// Runs of text in one colour, each glyph placed at its own cell so that a
// font a little wider or narrower than the cells keeps the columns.
void appendText(std::string& out, const Page& page, int row) {
  for (int col = 1; col <= kCols;) {
    const Cell cell = page.at({row, col});
    if (isBlank(cell.ch) || !cellArt(cell.ch).empty()) {
      ++col;
      continue;
    }
    std::string xs, glyphs;
    int c = col;
    for (; c <= kCols; ++c) {
      const Cell next = page.at({row, c});
      if (isBlank(next.ch) || !cellArt(next.ch).empty() || foreground(next.attr) != foreground(cell.attr)) break;
      if (!xs.empty()) xs += ' ';
      xs += number(cellX(c));
      appendGlyph(glyphs, next.ch);
    }
    out += "<text";
    appendAttribute(out, "x", xs);
    appendAttribute(out, "y", number(cellY(row) + kBaseline));
    appendAttribute(out, "fill", pcColour(foreground(cell.attr)));
    out += '>';
    out += glyphs;
    out += "</text>\n";
    col = c;
  }
}

}  // namespace

std::string pcColour(int pc) { return hex(pcRgb(pc)); }

std::string pageSvg(const Page& page, Caret caret, std::string_view title) {
  const double width = 2 * kFrame + kCols * kCellWidth, height = 2 * kFrame + kRows * kCellHeight;
  std::string out = "<svg";
  appendAttribute(out, "xmlns", "http://www.w3.org/2000/svg");
  appendAttribute(out, "width", number(width));
  appendAttribute(out, "height", number(height));
  appendAttribute(out, "viewBox", "0 0 " + number(width) + " " + number(height));
  appendAttribute(out, "font-family", kFonts);
  appendAttribute(out, "font-size", number(kFontSize));
  out += ">\n<title>";
  out += escaped(title);
  out += "</title>\n";
  appendRect(out, 0, 0, width, height, pcColour(page.border));
  out += "<g shape-rendering=\"crispEdges\">\n";
  for (int row = 1; row <= kRows; ++row) appendBackgrounds(out, page, row);
  out += "</g>\n";
  for (const Rect& r : artRects(page)) appendRect(out, r.x, r.y, r.width, r.height, r.fill);
  for (int row = 1; row <= kRows; ++row) appendText(out, page, row);
  if (caret.visible)
    appendRect(out, cellX(caret.at.col), cellY(caret.at.row) + kCellHeight - kCaretHeight, kCellWidth, kCaretHeight,
               pcColour(caretColour(page.at(caret.at).attr)));
  out += "</svg>\n";
  return out;
}

}  // namespace hb::screenshot
