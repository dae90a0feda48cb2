/*
 * Gives each colour combination a pair number and remembers it, so the same colours get the same
 * pair while they hold it. Numbers taken back are reused before unused ones are drawn. Only when
 * both run out does a scan of the page decide which combinations lose theirs.
 */
#include "terminal/terminal_pairs.h"

namespace hb {

std::set<ColourCombination> coloursOnPage(const Page& page, ColourDepth depth) {
  std::set<ColourCombination> shown;
  for (const Cell& cell : page.cells) {
    const CellStyle style = styleFor(cell.attr, depth);
    shown.insert({style.fg, style.bg});
  }
  const CellStyle border = borderStyle(page.border, depth);
  shown.insert({border.fg, border.bg});
  return shown;
}

void ColourPairs::reclaim(const Page& showing) {
  const std::set<ColourCombination> inUse = coloursOnPage(showing, depth_);
  for (auto it = given_.begin(); it != given_.end();) {
    if (inUse.count(it->first) != 0) {
      ++it;
      continue;
    }
    free_.push_back(it->second);
    it = given_.erase(it);
  }
}

PairChoice ColourPairs::pairFor(int fg, int bg, const Page& showing) {
  if (auto it = given_.find({fg, bg}); it != given_.end()) return {it->second, false};
  if (free_.empty() && next_ > limit_) reclaim(showing);
  short pair = 0;
  if (!free_.empty()) {
    pair = free_.back();
    free_.pop_back();
  } else if (next_ <= limit_) {
    pair = next_++;
  } else {
    return {};  // more colour combinations on one page than pairs: default colours
  }
  given_[{fg, bg}] = pair;
  // A reused number is new as well: the terminal still has its former colours.
  return {pair, true};
}

}  // namespace hb
