/*
 * Works out positions, runs and text from sizes and cells, keeping no state between calls. Page
 * rows and columns count from 1, terminal positions and cell indices from 0. A size that gets no
 * placement is the case the notice is worded for.
 */
#include "terminal/terminal_layout.h"

#include <algorithm>

namespace hb {

Placement placementFor(int rows, int cols) {
  if (rows < kMinRows || cols < kCols) return {};
  // 50 rows give top 12 and 25 visible; 24 rows give top 0 and 24 visible.
  return {true, std::max(0, (rows - kRows) / 2), (cols - kCols) / 2, std::min(kRows, rows)};
}

std::vector<CellRun> changedRuns(const Page& page, const std::array<Cell, kCells>& drawn, int visibleRows,
                             bool everything) {
  std::vector<CellRun> runs;
  for (int row = 1; row <= visibleRows; ++row) {
    const auto first = static_cast<std::size_t>((row - 1) * kCols);
    auto changed = [&](int col) {
      const std::size_t i = first + static_cast<std::size_t>(col - 1);
      return everything || page.cells[i] != drawn[i];
    };
    for (int col = 1; col <= kCols;) {
      if (!changed(col)) {
        ++col;
        continue;
      }
      // The scan stops one past the run: with columns 5 to 7 changed, col ends at 8 and the length
      // is 3.
      const int start = col;
      while (col <= kCols && changed(col)) ++col;
      runs.push_back({{row, start}, col - start});
    }
  }
  return runs;
}

std::vector<std::string> noticeLines(int rows, int cols) {
  const std::string phrases[] = {
      "homebooks needs a terminal of at least " + std::to_string(kCols) + "x" + std::to_string(kMinRows) + ";",
      "this one is " + std::to_string(cols) + "x" + std::to_string(rows) + ".", "Please enlarge it."};
  std::vector<std::string> lines(1);
  auto add = [&](const std::string& piece) {
    std::string& line = lines.back();
    if (line.empty()) line = piece;
    else if (static_cast<int>(line.size() + 1 + piece.size()) <= cols) line += " " + piece;
    else lines.push_back(piece);
  };
  for (const std::string& phrase : phrases) {
    if (static_cast<int>(phrase.size()) <= cols) {
      add(phrase);
      continue;
    }
    for (std::size_t pos = 0; pos < phrase.size();) {
      // The last word has no blank after it, so the phrase's size replaces npos; pos then passes
      // the end and the loop stops.
      std::size_t end = std::min(phrase.find(' ', pos), phrase.size());
      add(phrase.substr(pos, end - pos));
      pos = end + 1;
    }
  }
  return lines;
}

}  // namespace hb
