#include "screens/screen_source.h"

#include <charconv>
#include <map>
#include <optional>
#include <set>

#include "console/cp437.h"
#include "console/page.h"
#include "screens/screen_image.h"

namespace hb {
namespace {

// A cell is two bytes, the character at the even position and its attribute at the odd one, so
// with 80 columns a row takes 160 bytes.
constexpr std::size_t kRowBytes = kCols * 2;
// Code 0 shows as a blank like code 32, so it needs a glyph of its own to
// survive a round trip; the Unicode picture of NUL is not in code page 437.
constexpr char32_t kNulGlyph = U'\u2400';
// Fills the places no saved byte covers. In the glyph layer a saved blank looks the same, but a
// saved cell must have a visible colour key, so there a blank always means outside.
constexpr char32_t kOutside = U' ';
constexpr char kGlyphSection[] = "[glyphs]";
constexpr char kColourSection[] = "[colours]";

// One source line without its line ending, numbered from 1 for error reports. The text is a view
// into the source, which must outlive it.
struct Line {
  std::size_t number;
  std::string_view text;
};

// Blank lines are kept so that numbers match those in an editor, while a newline at the very end
// adds no empty line: "a\nb\n" gives two lines. A leading byte order mark is dropped, since it
// would otherwise become part of the first setting's name.
std::vector<Line> splitLines(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<Line> lines;
  std::size_t number = 1;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back({number++, line});
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Decodes strictly and returns none for malformed input, so a row's cells can be counted as code
// points rather than bytes. An empty string decodes to an empty one.
std::optional<std::u32string> decodeUtf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    auto lead = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits tell how many bytes follow; -1 marks a stray continuation byte or
    // an impossible lead. C3 A9 has one extra byte: C3 & 1F is 3, and (3 << 6) | 29h gives E9h,
    // the letter é.
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    if (extra < 0 || s.size() - i <= static_cast<std::size_t>(extra)) return std::nullopt;
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (next & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, surrogates and values past the Unicode range. C0 80, for instance,
    // decodes to 0, below the 80h that two bytes must reach at least.
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::string utf8(char32_t cp) {
  std::string s;
  appendUtf8(s, cp);
  return s;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Fills from the right and pads with zeros; digits beyond the width asked for are lost, so callers
// choose a width that fits the value.
std::string hexWord(unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) s[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  return s;
}

// The whole string must be a number: from_chars takes no sign, leading blank or 0x prefix here,
// and a value too large for unsigned gives none as well.
std::optional<unsigned> parseUnsigned(std::string_view s, int base) {
  unsigned value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return value;
}

// A layer's rows with the bars taken off. Lines and cells run in parallel, so that a fault in
// cells[r] can be reported at lines[r].
struct LayerRows {
  std::size_t sectionLine = 0;
  std::vector<Line> lines;
  std::vector<std::u32string> cells;
};

struct Source {
  std::uint16_t segment = kColourTextSegment;
  std::uint16_t offset = 0;
  std::optional<std::size_t> length;
  std::optional<std::uint16_t> statedLength;
  std::vector<std::uint8_t> trailer;
  std::map<char32_t, Attribute> legend;
  std::optional<LayerRows> glyphs;
  std::optional<LayerRows> colours;
};

// Holds the name by reference and the lines as views, so both the name and the text must outlive
// the parser.
class SourceParser {
 public:
  SourceParser(std::string_view text, const std::string& name) : name_(name), lines_(splitLines(text)) {}

  // Takes settings and layers in any order, skipping blank lines and those that start with '#'. A
  // colour may therefore be defined after the layer that uses it; keys are looked up only once
  // parsing is done.
  Source parse() {
    Source source;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const Line& line = lines_[i];
      std::string_view content = trim(line.text);
      if (content.empty() || content.front() == '#') continue;
      if (content.front() == '|')
        fail(line.number, "a row outside a layer: rows start with '|' and follow their section line with no line between");
      if (content == kGlyphSection || content == kColourSection) {
        auto& layer = content == kGlyphSection ? source.glyphs : source.colours;
        if (layer) fail(line.number, std::string(content) + " is given twice");
        // Moves i to the layer's last row, so the loop goes on with the line after it.
        layer = readLayer(i);
      } else {
        readSetting(line, source);
      }
    }
    if (!source.length) fail(lines_.empty() ? 1 : lines_.back().number, "no 'length = N' setting: the number of saved bytes");
    if (!source.glyphs) fail(lines_.back().number, std::string("no ") + kGlyphSection + " layer");
    if (!source.colours) fail(lines_.back().number, std::string("no ") + kColourSection + " layer");
    return source;
  }

  [[noreturn]] void fail(std::size_t line, const std::string& what) const {
    throw SourceError(name_ + ":" + std::to_string(line) + ": " + what);
  }
  [[noreturn]] void failAt(const Line& line, std::size_t cell, const std::string& what) const {
    // The column a text editor shows: the cell plus the opening bar.
    throw SourceError(name_ + ":" + std::to_string(line.number) + ":" + std::to_string(cell + 2) + ": " + what);
  }

 private:
  // A layer is its section line and the bar-framed rows right below it.
  LayerRows readLayer(std::size_t& i) {
    // Rows are matched untrimmed: an indented row ends the layer and is then refused by parse() as
    // a row outside one, and blanks after the closing bar are an error.
    LayerRows layer;
    layer.sectionLine = lines_[i].number;
    while (i + 1 < lines_.size() && lines_[i + 1].text.starts_with('|')) {
      const Line& row = lines_[++i];
      auto cells = decodeUtf8(row.text);
      if (!cells) fail(row.number, "not valid UTF-8");
      // The size test comes first because a lone '|' is both the opening and the last character;
      // without it the cell count in the next message would wrap below zero.
      if (cells->size() < 2 || cells->back() != U'|')
        fail(row.number, "a row must end with '|' right after its " + std::to_string(kCols) + " cells");
      if (cells->size() != kCols + 2)
        fail(row.number, "row has " + std::to_string(cells->size() - 2) + " cells between its bars, " +
                             std::to_string(kCols) + " expected");
      layer.lines.push_back(row);
      layer.cells.push_back(cells->substr(1, kCols));
    }
    return layer;
  }

  void readSetting(const Line& line, Source& source) {
    std::string_view content = trim(line.text);
    // The name ends at the first space and exactly " = " must follow, so a colour key can be '='
    // itself, as in "= = 7 on 0".
    std::size_t space = content.find(' ');
    if (space == std::string_view::npos || !content.substr(space).starts_with(" = "))
      fail(line.number, "expected a setting 'name = value', a colour 'k = FG on BG', or a layer section");
    std::string_view name = content.substr(0, space);
    std::string_view value = trim(content.substr(space + 3));
    // A '#' in the value starts a comment: "length = 4000 # full page" yields "4000".
    value = trim(value.substr(0, value.find('#')));
    auto key = decodeUtf8(name);
    if (!key) fail(line.number, "not valid UTF-8");
    // Length in code points, not bytes, decides: one character is a colour key, even one like é
    // that takes two bytes, and anything longer is a named setting.
    if (key->size() == 1)
      readColour(line, (*key)[0], value, source.legend);
    else
      readField(line, name, value, source);
  }

  void readColour(const Line& line, char32_t key, std::string_view value, std::map<char32_t, Attribute>& legend) {
    const std::string quoted = "colour key '" + utf8(key) + "'";
    auto on = value.find(" on ");
    auto fg = on == std::string_view::npos ? std::nullopt : parseUnsigned(trim(value.substr(0, on)), 10);
    auto bg = on == std::string_view::npos ? std::nullopt : parseUnsigned(trim(value.substr(on + 4)), 10);
    if (!fg || !bg || *fg > 31 || *bg > 7)
      fail(line.number, quoted + ": expected 'FG on BG' with FG 0-31 (16-31 blinking) and BG 0-7, not '" +
                            std::string(value) + "'");
    // emplace leaves an existing entry alone and says so, which is how a key defined twice is
    // caught. Two different keys may stand for the same attribute.
    if (!legend.emplace(key, Colours{static_cast<int>(*fg), static_cast<int>(*bg)}.attribute()).second)
      fail(line.number, quoted + " is given twice");
  }

  void readField(const Line& line, std::string_view name, std::string_view value, Source& source) {
    // Parses the value and bounds it by max, so the narrowing casts below lose nothing.
    auto word = [&](int base, unsigned max) {
      auto v = parseUnsigned(value, base);
      if (!v || *v > max)
        fail(line.number, std::string(name) + ": '" + std::string(value) + "' is not " +
                              (base == 16 ? "a hexadecimal number" : "a number") + " from 0 to " + std::to_string(max));
      return *v;
    };
    // One set for all named settings, so a repeated trailer is refused too rather than appended to
    // the first.
    if (!seen_.emplace(name).second) fail(line.number, std::string(name) + " is given twice");
    if (name == "offset") {
      source.offset = static_cast<std::uint16_t>(word(10, 0xFFFF));
    } else if (name == "length") {
      source.length = word(10, 0xFFFF);
    } else if (name == "segment") {
      source.segment = static_cast<std::uint16_t>(word(16, 0xFFFF));
    } else if (name == "stated-length") {
      source.statedLength = static_cast<std::uint16_t>(word(10, 0xFFFF));
    } else if (name == "trailer") {
      // Takes hexadecimal bytes parted by one or more spaces. After the last one find_first_not_of
      // gives npos, which is past the size and ends the loop.
      for (std::size_t at = 0; at < value.size();) {
        std::size_t end = std::min(value.find(' ', at), value.size());
        auto byte = parseUnsigned(value.substr(at, end - at), 16);
        if (!byte || *byte > 0xFF) fail(line.number, "trailer: '" + std::string(value.substr(at, end - at)) + "' is not a hexadecimal byte");
        source.trailer.push_back(static_cast<std::uint8_t>(*byte));
        at = value.find_first_not_of(' ', end);
      }
    } else {
      fail(line.number, "unknown setting '" + std::string(name) + "' (offset, length, segment, stated-length, trailer)");
    }
  }

  const std::string& name_;
  std::vector<Line> lines_;
  std::set<std::string, std::less<>> seen_;
};

std::size_t firstRow(std::size_t offset) { return offset / kRowBytes; }
// Rows touched by the bytes, counting partly covered ones. With 160-byte rows, offset 150 and
// length 20 end at byte 169, in the second row, so the span is 2. Zero length is handled apart, as
// it has no last byte.
std::size_t rowSpan(std::size_t offset, std::size_t length) {
  return length == 0 ? 0 : (offset + length - 1) / kRowBytes - firstRow(offset) + 1;
}

std::string rows(std::size_t n) { return std::to_string(n) + (n == 1 ? " row" : " rows"); }

// Both layers must have exactly the rows that offset and length touch; the code after this indexes
// them without bounds checks. Row numbers in the message count from 1 at the top of the page.
void checkRowCount(const SourceParser& parser, const LayerRows& layer, const std::string& section, const Source& source) {
  std::size_t expected = rowSpan(source.offset, *source.length);
  if (layer.cells.size() == expected) return;
  std::size_t first = firstRow(source.offset) + 1;
  std::string span = expected == 0 ? "no rows"
                                   : rows(expected) + ", " + std::to_string(first) + " to " +
                                         std::to_string(first + expected - 1);
  parser.fail(layer.sectionLine, section + " has " + rows(layer.cells.size()) + ", but offset " +
                                     std::to_string(source.offset) + " and length " + std::to_string(*source.length) +
                                     " cover " + span);
}

// The NUL picture is tested first, since code page 437 has no such character and the lookup could
// not give 0 for it.
std::uint8_t glyphCode(const SourceParser& parser, const Line& line, std::size_t cell, char32_t glyph) {
  if (glyph == kNulGlyph) return 0;
  if (auto code = unicodeToCp437(glyph)) return *code;
  parser.failAt(line, cell, "glyph '" + utf8(glyph) + "' (U+" + hexWord(glyph, glyph > 0xFFFF ? 6 : 4) +
                                ") has no code in code page 437");
}

// A blank is reported separately because it means a saved cell left uncoloured. It can never be in
// the legend, as setting lines are trimmed before their key is read.
std::uint8_t colourCode(const SourceParser& parser, const Line& line, std::size_t cell, char32_t key,
                        const std::map<char32_t, Attribute>& legend) {
  if (key == kOutside) parser.failAt(line, cell, "blank colour key on a saved cell");
  auto it = legend.find(key);
  if (it == legend.end()) parser.failAt(line, cell, "colour key '" + utf8(key) + "' is not in the legend");
  return it->second;
}

// Cells, or halves of cells, outside the saved bytes must be blank, so that
// a layer shifted against the offset shows up as an error.
void checkOutsideBlank(const SourceParser& parser, const Source& source) {
  // The two bytes of a cell are tested separately. With offset 3 and length 2, bytes 3 and 4 are
  // saved: cell 1 has only its colour and cell 2 only its glyph, and their other halves must be
  // blank.
  const std::size_t start = source.offset, end = source.offset + *source.length;
  const std::size_t base = firstRow(source.offset) * kRowBytes;
  for (std::size_t r = 0; r < source.glyphs->cells.size(); ++r) {
    for (std::size_t c = 0; c < kCols; ++c) {
      std::size_t at = base + r * kRowBytes + c * 2;
      if ((at < start || at >= end) && source.glyphs->cells[r][c] != kOutside)
        parser.failAt(source.glyphs->lines[r], c, "cell lies outside the saved bytes, its glyph must be blank");
      if ((at + 1 < start || at + 1 >= end) && source.colours->cells[r][c] != kOutside)
        parser.failAt(source.colours->lines[r], c, "cell lies outside the saved bytes, its colour key must be blank");
    }
  }
}

}  // namespace

// The order of the checks matters: equal row counts let checkOutsideBlank and the loop below index
// both layers by the same row.
std::vector<std::uint8_t> compileScreenSource(std::string_view text, const std::string& name) {
  SourceParser parser(text, name);
  Source source = parser.parse();
  checkRowCount(parser, *source.glyphs, kGlyphSection, source);
  checkRowCount(parser, *source.colours, kColourSection, source);
  checkOutsideBlank(parser, source);

  ScreenImage image{source.segment, source.offset, std::vector<std::uint8_t>(*source.length)};
  const std::size_t base = firstRow(source.offset) * kRowBytes;
  for (std::size_t i = 0; i < image.data.size(); ++i) {
    // Position counted from the start of the first layer row. With 160-byte rows and offset 165,
    // base is 160 and the first byte lands at 5: row 0, cell 2, odd, hence a colour.
    std::size_t at = source.offset + i - base;
    std::size_t r = at / kRowBytes, c = at % kRowBytes / 2;
    image.data[i] = at % 2 == 0
                        ? glyphCode(parser, source.glyphs->lines[r], c, source.glyphs->cells[r][c])
                        : colourCode(parser, source.colours->lines[r], c, source.colours->cells[r][c], source.legend);
  }
  std::vector<std::uint8_t> bytes = encodeScreenImage(image);
  // A file whose length field disagrees with its data (cut short, or with
  // bytes after the data) is reproduced as it was.
  if (source.statedLength) {
    // Overwrites the low and high byte of the length field, which encodeScreenImage has filled
    // with the real data size.
    bytes[5] = static_cast<std::uint8_t>(*source.statedLength & 0xFF);
    bytes[6] = static_cast<std::uint8_t>(*source.statedLength >> 8);
  }
  bytes.insert(bytes.end(), source.trailer.begin(), source.trailer.end());
  return bytes;
}

namespace {

// Keys for the colours of a decompiled image, in order of first use: letters
// and digits first, then the rest of ASCII but for the comment mark and the
// row bar, then Latin letters: 284 in all, enough for all 256 attributes.
char32_t colourKey(std::size_t index) {
  // Built once, on the first call. The find() keeps letters and digits from entering twice, as a
  // repeated key would make two attributes indistinguishable.
  static const std::u32string keys = [] {
    std::u32string k = U"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (char32_t c = 0x21; c < 0x7F; ++c)
      if (c != U'#' && c != U'|' && k.find(c) == std::u32string::npos) k += c;
    for (char32_t c = 0xC0; c < 0x180; ++c) k += c;
    return k;
  }();
  return keys[index];
}

// The blink bit becomes 16 in the foreground: attribute 9Eh has low bits 14, blink set and
// background 1, and gives "30 on 1".
std::string colourText(Attribute attr) {
  int fg = (attr & 0x0F) | ((attr & 0x80) ? 0x10 : 0);
  return std::to_string(fg) + " on " + std::to_string((attr >> 4) & 0x07);
}

}  // namespace

std::string decompileScreenImage(std::span<const std::uint8_t> bytes, const std::string& name) {
  const ScreenImage image = parseScreenImage(bytes, name);
  // Read from the header because image.data may be shorter than it claims; parseScreenImage has
  // already refused files too short to have these bytes.
  const std::size_t stated = bytes[5] | (bytes[6] << 8);
  const std::size_t rows = rowSpan(image.offset, image.data.size());
  const std::size_t base = firstRow(image.offset) * kRowBytes;

  // Starting from blanks leaves every cell half outside the saved bytes as checkOutsideBlank
  // demands.
  std::vector<std::u32string> glyphs(rows, std::u32string(kCols, kOutside));
  std::vector<std::u32string> colours = glyphs;
  std::map<Attribute, char32_t> keys;
  std::vector<Attribute> order;
  for (std::size_t i = 0; i < image.data.size(); ++i) {
    std::size_t at = image.offset + i - base;
    std::size_t r = at / kRowBytes, c = at % kRowBytes / 2;
    std::uint8_t b = image.data[i];
    if (at % 2 == 0) {
      glyphs[r][c] = b == 0 ? kNulGlyph : cp437ToUnicode(b);
    } else {
      // The key is worked out before emplace knows whether it is needed, so once all 256
      // attributes are present index 256 is still asked for; the 284 keys cover that.
      auto [it, added] = keys.emplace(b, colourKey(keys.size()));
      if (added) order.push_back(b);
      colours[r][c] = it->second;
    }
  }

  // The length written is that of the data present. A file claiming 4000 bytes but holding 100
  // gets length = 100 and stated-length = 4000, and compiling restores the claim.
  std::string out = "offset = " + std::to_string(image.offset) + "\nlength = " + std::to_string(image.data.size()) + "\n";
  if (image.segment != kColourTextSegment) out += "segment = " + hexWord(image.segment, 4) + "\n";
  if (stated != image.data.size()) out += "stated-length = " + std::to_string(stated) + "\n";
  if (bytes.size() > kScreenImageHeader + image.data.size()) {
    out += "trailer =";
    // Appended piece by piece: `" " + hexWord(...)` inserts at the front of
    // the temporary, in which GCC 12 sees a bogus overlapping memcpy.
    for (std::size_t i = kScreenImageHeader + image.data.size(); i < bytes.size(); ++i) {
      out += ' ';
      out += hexWord(bytes[i], 2);
    }
    out += "\n";
  }
  out += "\n";
  // Follows order rather than the map, which would sort the legend by attribute instead of first
  // use.
  for (Attribute attr : order) out += utf8(keys[attr]) + " = " + colourText(attr) + "\n";
  // The empty line before each section is harmless to the parser, but none may come between the
  // section line and its rows. An image without data yields two sections with no rows, which
  // compile again.
  auto layer = [&out](const char* section, const std::vector<std::u32string>& cells) {
    out += std::string("\n") + section + "\n";
    for (const auto& row : cells) {
      out += '|';
      for (char32_t cp : row) appendUtf8(out, cp);
      out += "|\n";
    }
  };
  layer(kGlyphSection, glyphs);
  layer(kColourSection, colours);
  return out;
}

}  // namespace hb
