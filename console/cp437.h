// Code page 437, the PC character set, as Unicode: the page keeps CP437
// bytes and turns them into glyphs only when it is shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace hb {

// The glyph of each code; 0x00 shows as a blank, 0x01-0x1F and 0x7F as the
// PC's symbols (smileys, card suits, arrows, the house).
char32_t cp437ToUnicode(std::uint8_t code);

// The code whose glyph this is, for typed text and screen sources.
std::optional<std::uint8_t> unicodeToCp437(char32_t glyph);

// A code point written as UTF-8, for the places that show glyphs as text.
void appendUtf8(std::string& out, char32_t cp);

}  // namespace hb
