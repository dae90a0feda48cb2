// A text page as an SVG picture: 80x25 cells in the PC's own colours, the
// characters as text in a monospace font and the line, block and shade
// characters as shapes, framed in the page's border colour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/page.h"

namespace hb::screenshot {

// PC colour 0-15 as "#RRGGBB": bit 0 blue, 1 green, 2 red at AAh, bit 3
// adds 55h to each; brown (6) has its green at 55h.
std::string pcColour(int pc);

// The picture of the page as shown, blinking cells in their visible phase
// and the caret, when it shows, as a bar under its cell. title names it.
std::string pageSvg(const Page& page, Caret caret, std::string_view title);

}  // namespace hb::screenshot
