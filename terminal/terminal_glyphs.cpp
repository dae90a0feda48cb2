/*
 * Answers how a code shows without Unicode from a table of 256 entries built at compile time. The
 * ASCII look-alikes fill every entry first; the list of line-drawing codes then adds a preferred
 * glyph to some of them. The ASCII stays in those entries too, so the caller has both to choose
 * from, and a code outside the list keeps LineGlyph::None.
 */
#include "terminal/terminal_glyphs.h"

#include <array>
#include <string_view>
#include <utility>

namespace hb {
namespace {

// ASCII look-alikes of 0x00-0x1F and 0x80-0xFF, 32 to a line; 0x20-0x7E are
// ASCII themselves and 0x7F (the house) shows as '^'.
constexpr std::string_view kLowAscii = " oO*****#o#mfdd*><|!PS_|^v><L-^v";
constexpr std::string_view kHighAscii =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--%%!<>###|++++++|+++++"
    "++++-++++++++=+++++++++++++#####"
    "aBGpSsutFTOd8fen=+><||/~o..vn2# ";
// A character dropped or added would shift the look-alikes after it onto the wrong codes; the
// build stops instead when a length is off.
static_assert(kLowAscii.size() == 32 && kHighAscii.size() == 128);

using enum LineGlyph;
// Single, double and mixed lines share one shape: 0xDA and 0xC9 are both ULCorner.
constexpr std::pair<std::uint8_t, LineGlyph> kLines[] = {
    {0x04, Diamond},      {0x07, Bullet},       {0x10, RightArrow},   {0x11, LeftArrow},
    {0x18, UpArrow},      {0x19, DownArrow},    {0x1A, RightArrow},   {0x1B, LeftArrow},
    {0x1E, UpArrow},      {0x1F, DownArrow},    {0x9C, Sterling},
    {0xB0, Board},        {0xB1, CheckerBoard}, {0xB2, CheckerBoard}, {0xB3, VLine},
    {0xB4, RTee},         {0xB5, RTee},         {0xB6, RTee},         {0xB7, URCorner},
    {0xB8, URCorner},     {0xB9, RTee},         {0xBA, VLine},        {0xBB, URCorner},
    {0xBC, LRCorner},     {0xBD, LRCorner},     {0xBE, LRCorner},     {0xBF, URCorner},
    {0xC0, LLCorner},     {0xC1, BTee},         {0xC2, TTee},         {0xC3, LTee},
    {0xC4, HLine},        {0xC5, Plus},         {0xC6, LTee},         {0xC7, LTee},
    {0xC8, LLCorner},     {0xC9, ULCorner},     {0xCA, BTee},         {0xCB, TTee},
    {0xCC, LTee},         {0xCD, HLine},        {0xCE, Plus},         {0xCF, BTee},
    {0xD0, BTee},         {0xD1, TTee},         {0xD2, TTee},         {0xD3, LLCorner},
    {0xD4, LLCorner},     {0xD5, ULCorner},     {0xD6, ULCorner},     {0xD7, Plus},
    {0xD8, Plus},         {0xD9, LRCorner},     {0xDA, ULCorner},     {0xDB, Block},
    {0xDC, Block},        {0xDD, Block},        {0xDE, Block},        {0xDF, Block},
    {0xE3, Pi},           {0xF1, PlusMinus},    {0xF2, GreaterEqual}, {0xF3, LessEqual},
    {0xF8, Degree},       {0xF9, Bullet},       {0xFA, Bullet},       {0xFE, Block},
};

constexpr std::array<FallbackGlyph, 256> kFallback = [] {
  std::array<FallbackGlyph, 256> t{};
  for (std::size_t c = 0; c < 256; ++c) {
    char ascii = static_cast<char>(c);
    // Each string starts at its range's first code: 0x9C reads index 28 of kHighAscii, an 'L'.
    if (c < 0x20) ascii = kLowAscii[c];
    else if (c == 0x7F) ascii = '^';
    else if (c >= 0x80) ascii = kHighAscii[c - 0x80];
    t[c].ascii = ascii;
  }
  for (auto [code, line] : kLines) t[code].line = line;
  return t;
}();

}  // namespace

// An eight-bit code cannot index past the 256 entries.
FallbackGlyph fallbackGlyph(std::uint8_t code) { return kFallback[code]; }

}  // namespace hb
