/*
 * Reads terminal rows that carry escape sequences and gives a look for each glyph. cellLooks walks
 * the bytes with one running look, hands each sequence ending in m to applySgr, which changes that
 * look in place, and copies it for every glyph. Rows therefore have to come in screen order.
 */
#include "tests/support/cell_look.h"

#include <cstdlib>
#include <ostream>

namespace hb::e2e {

std::ostream& operator<<(std::ostream& out, const CellLook& look) {
  out << "{fg \"" << look.fg << "\" bg \"" << look.bg << "\"";
  if (look.bold) out << " bold";
  if (look.blink) out << " blink";
  if (look.reverse) out << " reverse";
  return out << "}";
}

void applySgr(CellLook& look, std::string_view parameters) {
  std::vector<int> p;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = parameters.find_first_of(";:", start);
    // On the last piece end is npos and substr clips to the rest. An empty piece counts as 0, so a
    // bare "ESC[m" resets the look.
    p.push_back(std::atoi(std::string(parameters.substr(start, end - start)).c_str()));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int n = p[i];
    auto extended = [&](int base) {  // 38;5;n or 38;2;r;g;b
      std::string colour = std::to_string(base);
      // For "38;5;130;1" this returns "38;5;130" and leaves i on 130, so the 1 is read next as
      // bold. Without the skip the 5 would turn on blink.
      const std::size_t count = i + 1 < p.size() && p[i + 1] == 2 ? 4 : 2;
      for (std::size_t k = 1; k <= count && i + k < p.size(); ++k) colour += ";" + std::to_string(p[i + k]);
      i += count;
      return colour;
    };
    if (n == 0) look = CellLook{};
    else if (n == 1) look.bold = true;
    else if (n == 5) look.blink = true;
    else if (n == 7) look.reverse = true;
    else if (n == 22) look.bold = false;
    else if (n == 25) look.blink = false;
    else if (n == 27) look.reverse = false;
    else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) look.fg = std::to_string(n);
    else if (n == 38) look.fg = extended(38);
    else if (n == 39) look.fg.clear();
    else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) look.bg = std::to_string(n);
    else if (n == 48) look.bg = extended(48);
    else if (n == 49) look.bg.clear();
  }
}

std::vector<std::vector<CellLook>> cellLooks(const std::vector<std::string>& rows) {
  std::vector<std::vector<CellLook>> out;
  CellLook current;
  for (const std::string& line : rows) {
    std::vector<CellLook>& cells = out.emplace_back();
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto byte = static_cast<unsigned char>(line[i]);
      if (byte == 0x1B && i + 1 < line.size() && line[i + 1] == '[') {
        const std::size_t end = line.find_first_not_of("0123456789;:", i + 2);
        // A sequence cut off by the row's end makes no cells.
        if (end == std::string::npos) break;
        // Sequences with another final byte are skipped and change nothing.
        if (line[end] == 'm') applySgr(current, std::string_view(line).substr(i + 2, end - i - 2));
        i = end;
      } else if (byte == 0x0E || byte == 0x0F) {
        // shifts to and from the line-drawing set: no cell
      } else if ((byte & 0xC0) != 0x80) {
        // UTF-8 continuation bytes (10xxxxxx) add nothing, so the three bytes E2 94 80 make one
        // cell.
        cells.push_back(current);
      }
    }
  }
  return out;
}

}  // namespace hb::e2e
