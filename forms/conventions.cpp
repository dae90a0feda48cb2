/*
 * Puts text, blanks and markers on the console at a given cell, and turns amounts into fixed-width
 * money text. The helpers that take a position set cursor and colours themselves and do not
 * restore them, so a caller that needs the old ones must save them first. formatMoney touches no
 * console: it takes its widths from shapeOf, groups digits with withCommas and returns the
 * finished text.
 */
#include "forms/conventions.h"

#include <cmath>
#include <cstdio>

namespace hb {

// count must not be negative, since the cast would turn it into a huge length.
void blankOut(Console& console, Position at, int count, Colours colours) {
  console.putCursor(at);
  console.setColours(colours);
  console.print(std::string(static_cast<std::size_t>(count), ' '));
}

void printAt(Console& console, Position at, Colours colours, std::string_view text) {
  console.putCursor(at);
  console.setColours(colours);
  console.print(text, true);
}

void flash(Console& console, const FlashMessage& message) {
  console.beep();
  printAt(console, message.at, message.colours, message.text);
  console.waitSeconds(2);
  if (message.blanks > 0) blankOut(console, message.at, message.blanks);
}

void drawMarker(Console& console, const Marker& marker, Colours colours) {
  console.putCursor(marker.at);
  console.setColours(colours);
  console.print(marker.text);
}

void chirp(Console& console) {
  for (int hertz = 40; hertz <= 340; hertz += 75) console.tone(hertz, 0.5);
}

namespace {

struct MaskShape {
  std::string_view before;
  // Characters before the decimal point, commas and minus sign included; the cents come on top.
  int places;
  std::string_view after;
};

constexpr MaskShape shapeOf(MoneyMask mask) {
  switch (mask) {
    case MoneyMask::Amount: return {"$", 7, ""};
    case MoneyMask::Total: return {"$", 9, ""};
    case MoneyMask::Box: return {" $", 7, " "};
  }
  return {"$", 7, ""};
}

std::string withCommas(std::string_view digits) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits left are a multiple of three: 1234567 gets one at i = 1
    // and i = 4.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string formatMoney(double value, MoneyMask mask) {
  const MaskShape shape = shapeOf(mask);
  if (!std::isfinite(value)) return std::string(shape.before) + "%" + (std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF") + std::string(shape.after);
  // Rounded to cents from the exact binary value.
  char text[400];
  std::snprintf(text, sizeof text, "%.2f", std::fabs(value));
  std::string_view rounded(text);
  std::size_t point = rounded.find('.');
  std::string whole = withCommas(rounded.substr(0, point));
  std::string_view cents = rounded.substr(point);
  // An amount that rounds to zero loses its sign: -0.004 shows as 0.00.
  if (value < 0 && rounded.find_first_not_of("0.") != std::string_view::npos) whole.insert(whole.begin(), '-');
  std::string field;
  // 1234567.5 has nine characters before the point, so it fits Total, while Amount gives
  // "$%1,234,567.50".
  if (static_cast<int>(whole.size()) <= shape.places)
    field = std::string(static_cast<std::size_t>(shape.places) - whole.size(), ' ') + whole;
  else
    field = "%" + whole;
  return std::string(shape.before) + field + std::string(cents) + std::string(shape.after);
}

// Prints at the cursor and in the colours as they stand, so the caller sets both first.
void printMoney(Console& console, double value, MoneyMask mask) { console.print(formatMoney(value, mask), true); }

}  // namespace hb
