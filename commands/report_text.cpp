// The report as text for an 80-column terminal: each table in as few parts
// of its months as fit, then a bar chart of each month's income against its
// expenses.
#include <algorithm>

#include "commands/report_formats.h"
#include "commands/report_sections.h"
#include "commands/report_tables.h"
#include "commands/wording.h"

namespace hb {
namespace {

constexpr std::size_t kLineWidth = 80;
// A chart line takes 3 for the month, 1 space, 9 for the label, 48 for the bar and 1 space: 62,
// which leaves 18 of the 80 columns for the figure.
constexpr std::size_t kBarWidth = 48;
// Months a part of a table holds, from the fewest parts; the year and the
// average go with the last part.
constexpr int kMonthsPerPart[] = {6, 4, 3, 2, 1};

constexpr const char* kBold = "\x1b[1m";
constexpr const char* kIncomeColour = "\x1b[32m";
constexpr const char* kExpenseColour = "\x1b[31m";
constexpr const char* kPlain = "\x1b[0m";

class Writer {
 public:
  explicit Writer(TextStyle style) : style_(style) {}
  void line(const std::string& text, const char* colour = nullptr) {
    // For a text of nothing but spaces find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // the line comes out empty. Trimming comes before the colour codes are added, as the closing
    // code would hide the spaces from it.
    std::string trimmed = text.substr(0, text.find_last_not_of(' ') + 1);
    if (style_.colour && colour && !trimmed.empty()) trimmed = colour + trimmed + kPlain;
    out_ += trimmed + '\n';
  }
  void heading(const std::string& text) { line(text, kBold); }
  TextStyle style() const { return style_; }
  // Moves the text out, so it has to be the last call on a writer.
  std::string take() { return std::move(out_); }

 private:
  TextStyle style_;
  std::string out_;
};

// Widths count bytes, which equal columns for ASCII text. Bars and sparklines can hold characters
// of several bytes, so they are not padded through here.
std::string padRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string padLeft(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string cellText(const std::optional<Cents>& cell) { return cell ? moneyText(*cell, true) : ""; }

std::string headerText(const ReportTable& t, std::size_t c) { return t.columns[c] + (t.marked[c] ? "*" : ""); }

struct Widths {
  std::size_t label = 0;
  std::vector<std::size_t> columns;
};

Widths widthsOf(const ReportTable& t) {
  Widths w;
  // The title heads the label column on each header line, so it counts towards that column's
  // width.
  w.label = t.title.size();
  w.columns.assign(t.columns.size(), 0);
  for (std::size_t c = 0; c < t.columns.size(); ++c) w.columns[c] = headerText(t, c).size();
  for (const auto& row : t.rows) {
    w.label = std::max(w.label, row.label.size());
    for (std::size_t c = 0; c < t.columns.size(); ++c)
      w.columns[c] = std::max(w.columns[c], cellText(row.cells[c]).size());
  }
  return w;
}

// The columns of each part: the fewest parts whose lines all fit.
std::vector<std::vector<std::size_t>> partsOf(const Widths& w) {
  std::vector<std::vector<std::size_t>> parts;
  for (int perPart : kMonthsPerPart) {
    // Drops the attempt that did not fit. If even one month to a part is too wide, that last
    // attempt is what is returned.
    parts.clear();
    bool fits = true;
    for (int first = 0; first < kMonths; first += perPart) {
      std::vector<std::size_t> part;
      for (int m = first; m < first + perPart; ++m) part.push_back(static_cast<std::size_t>(m));
      // Every count tried divides 12, so one part ends exactly at kMonths and takes the year and
      // average columns with it.
      if (first + perPart == kMonths)
        for (std::size_t c = kYearColumn; c < w.columns.size(); ++c) part.push_back(c);
      // Each column costs its width and a space. With a label of 20, months of 8 and a year and
      // average of 9, six months need 20 + 54 + 20 = 94 in the last part, too many for 80; four
      // need 20 + 36 + 20 = 76, so the table takes three parts.
      std::size_t width = w.label;
      for (std::size_t c : part) width += 1 + w.columns[c];
      fits = fits && width <= kLineWidth;
      parts.push_back(part);
    }
    if (fits) break;
  }
  return parts;
}

void writeTable(Writer& out, const ReportTable& t) {
  const Widths w = widthsOf(t);
  for (const auto& part : partsOf(w)) {
    std::string header = padRight(t.title, w.label);
    for (std::size_t c : part) header += ' ' + padLeft(headerText(t, c), w.columns[c]);
    out.heading(header);
    for (const auto& row : t.rows) {
      std::string line = padRight(row.label, w.label);
      for (std::size_t c : part) line += ' ' + padLeft(cellText(row.cells[c]), w.columns[c]);
      out.line(line, row.total ? kBold : nullptr);
    }
    out.line("");
  }
  const bool marked = std::find(t.marked.begin(), t.marked.end(), true) != t.marked.end();
  if (marked) out.line(kMarkNote);
  if (t.averagedOver) out.line(averageNote(*t.averagedOver));
  if (marked || t.averagedOver) out.line("");
}

// A bar of eighths of a character in block characters, or of whole ones in
// ASCII; a figure at or below 0 draws none.
std::string bar(Cents figure, Cents largest, bool unicode, char ascii) {
  if (figure <= 0 || largest <= 0) return "";
  // For 100 out of 500 the share is 0.2: ASCII rounds 9.6 to 10 characters, while blocks round
  // 76.8 eighths to 77, which is 9 whole blocks and the five-eighths one.
  const double share = static_cast<double>(figure) / static_cast<double>(largest);
  if (!unicode) return std::string(static_cast<std::size_t>(share * kBarWidth + 0.5), ascii);
  const auto eighths = static_cast<std::size_t>(share * kBarWidth * 8 + 0.5);
  std::string out;
  for (std::size_t i = 0; i < eighths / 8; ++i) out += "\u2588";
  // U+2589 is seven eighths of a block, U+258F one eighth.
  static constexpr const char* kPartial[] = {"", "\u258F", "\u258E", "\u258D", "\u258C", "\u258B", "\u258A", "\u2589"};
  return out + kPartial[eighths % 8];
}

// The bar's width on the terminal, in characters.
std::size_t barColumns(Cents figure, Cents largest, bool unicode) {
  if (!unicode) return bar(figure, largest, false, '#').size();
  const std::string b = bar(figure, largest, true, '#');
  // In UTF-8 the bytes after a character's first have the form 10xxxxxx, so counting the others
  // counts characters. A block is three bytes, and size() would give three times the width.
  return static_cast<std::size_t>(std::count_if(b.begin(), b.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

void writeChart(Writer& out, const YearReport& r) {
  // A first pass finds the scale before anything is drawn: one largest figure for both ledgers and
  // all months, so that bars can be compared. It starts at 0, so a year with no total above 0
  // draws no bars.
  Cents largest = 0;
  std::size_t figureWidth = 0;
  for (int m = 0; m < kMonths; ++m) {
    for (const LedgerYear* ledger : {&r.income, &r.expense}) {
      if (!ledger->recorded(m)) continue;
      largest = std::max(largest, ledger->monthTotal(m));
      figureWidth = std::max(figureWidth, moneyText(ledger->monthTotal(m), true).size());
    }
  }
  out.heading("INCOME AGAINST EXPENSES " + yearText(r.year));
  const bool unicode = out.style().unicode;
  for (int m = 0; m < kMonths; ++m) {
    if (!r.recorded(m)) {
      out.line(std::string(monthAbbreviation(m)));
      continue;
    }
    struct Line {
      const LedgerYear& ledger;
      const char* label;
      char ascii;
      const char* colour;
    };
    const Line lines[] = {{r.income, "income   ", '#', kIncomeColour}, {r.expense, "expenses ", '=', kExpenseColour}};
    for (const Line& l : lines) {
      std::string text = std::string(&l == lines ? monthAbbreviation(m) : "   ") + " " + l.label;
      // A month can be recorded in one ledger alone; the other's line then keeps its label with no
      // bar and no figure, unlike a recorded 0, which shows its figure.
      if (l.ledger.recorded(m)) {
        const Cents figure = l.ledger.monthTotal(m);
        std::string drawn = bar(figure, largest, unicode, l.ascii);
        if (out.style().colour && !drawn.empty()) drawn = l.colour + drawn + kPlain;
        // The padding is measured with barColumns, as drawn may hold colour codes and characters
        // of several bytes. No figure is above largest, so a bar has at most 48 columns and the
        // subtraction cannot wrap below 0.
        text += drawn + std::string(kBarWidth - barColumns(figure, largest, unicode), ' ') + ' ' +
                padLeft(moneyText(figure, true), figureWidth);
      }
      out.line(text);
    }
  }
}

// A section's table in one part: its label, then each column as wide as
// its widest cell, a row over its target marked.
void writeSection(Writer& out, const SectionTable& t) {
  std::size_t label = t.title.size();
  std::vector<std::size_t> widths;
  for (const std::string& c : t.columns) widths.push_back(c.size());
  for (const auto& row : t.rows) {
    label = std::max(label, row.label.size());
    // A row may have fewer cells than there are columns but not more, since widths has one entry a
    // column. A ledger without targets comes with neither columns nor rows.
    for (std::size_t c = 0; c < row.cells.size(); ++c) widths[c] = std::max(widths[c], row.cells[c].text().size());
  }
  auto join = [&](const std::string& first, const std::vector<std::string>& cells) {
    std::string line = padRight(first, label);
    for (std::size_t c = 0; c < cells.size(); ++c) line += "  " + padLeft(cells[c], widths[c]);
    return line;
  };
  if (t.columns.empty()) out.heading(t.title);
  else out.heading(join(t.title, t.columns));
  for (const auto& row : t.rows) {
    std::vector<std::string> cells;
    for (const SectionCell& c : row.cells) cells.push_back(c.text());
    // Over is tested before total, so a subtotal above its target is red, not bold.
    out.line(join(row.label, cells), row.over ? kExpenseColour : row.total ? kBold : nullptr);
  }
  for (const std::string& note : t.notes) out.line(note);
  out.line("");
}

// Columns of yearly figures a trend line has room for beside its line.
constexpr std::size_t kTrendYears = 4;
// Steps of a trend's line: the years it draws.
constexpr std::size_t kTrendSteps = 24;

void writeTrends(Writer& out, const std::vector<YearLine>& lines) {
  if (lines.empty()) return;
  // Both counts are taken from the end of lines: of 30 years, the figures of the last 4 and a
  // trend over the last 24; of 3 years, all 3 for both.
  const std::size_t shown = std::min(kTrendYears, lines.size()), drawn = std::min(kTrendSteps, lines.size());
  std::vector<std::string> header = {"CATEGORY"};
  for (std::size_t i = lines.size() - shown; i < lines.size(); ++i) header.push_back(yearText(lines[i].year));
  header.emplace_back("TREND");
  std::vector<std::vector<std::string>> rows;
  for (const Trend& t : trendsOf(lines)) {
    std::vector<std::string> row = {t.ledger + " " + t.category};
    for (std::size_t i = lines.size() - shown; i < lines.size(); ++i) row.push_back(moneyText(t.totals[i], true));
    // totals has one entry a line and drawn is at most lines.size(), so the range starts inside
    // it. The scale is each category's own, over the drawn years alone.
    row.push_back(sparkline({t.totals.end() - static_cast<std::ptrdiff_t>(drawn), t.totals.end()}, out.style().unicode));
    rows.push_back(std::move(row));
  }
  std::vector<std::size_t> widths(header.size(), 0);
  for (std::size_t c = 0; c < header.size(); ++c) widths[c] = header[c].size();
  // Stops before the last cell: the trend ends the line and needs no padding, and its size in
  // bytes is not its width.
  for (const auto& row : rows)
    for (std::size_t c = 0; c + 1 < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  auto join = [&](const std::vector<std::string>& cells) {
    std::string line = padRight(cells[0], widths[0]);
    for (std::size_t c = 1; c + 1 < cells.size(); ++c) line += "  " + padLeft(cells[c], widths[c]);
    return line + "  " + cells.back();
  };
  out.line("");
  out.heading("EACH CATEGORY YEAR BY YEAR");
  out.line("");
  out.heading(join(header));
  for (const auto& row : rows) out.line(join(row));
  // Says what was cut: 6 years show 4 figures but draw 6 steps, so the note appears; 3 years show
  // and draw 3, so it does not.
  if (drawn > shown || drawn < lines.size())
    out.line("TREND: the last " + counted(drawn, "year") + "; the figures of the last " + counted(shown, "year"));
}

}  // namespace

// A year with nothing recorded has no tables: the note on standard error
// says so alone.
std::string yearReportText(const YearReport& report, TextStyle style) {
  if (!report.recordedAtAll()) return "";
  Writer out(style);
  out.heading("THE BOOKS OF " + yearText(report.year));
  out.line("");
  for (const ReportTable& t : reportTables(report)) writeTable(out, t);
  // This and comparisonTables return no tables when their section is absent, so neither needs a
  // test here.
  for (const SectionTable& t : targetTables(report)) writeSection(out, t);
  for (const SectionTable& t : comparisonTables(report)) writeSection(out, t);
  writeChart(out, report);
  return out.take();
}

std::string yearLinesText(const std::vector<YearLine>& lines, TextStyle style) {
  Writer out(style);
  const std::vector<std::string> header = {"YEAR", "MONTHS", "INCOME", "EXPENSES", "INCOME LESS EXPENSES"};
  std::vector<std::vector<std::string>> rows;
  for (const YearLine& l : lines)
    rows.push_back({yearText(l.year), std::to_string(l.months), moneyText(l.income, true),
                    moneyText(l.expenses, true), moneyText(l.income - l.expenses, true)});
  std::vector<std::size_t> widths;
  for (const std::string& h : header) widths.push_back(h.size());
  for (const auto& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  auto join = [&](const std::vector<std::string>& cells) {
    std::string line = padRight(cells[0], widths[0]);
    for (std::size_t c = 1; c < cells.size(); ++c) line += "  " + padLeft(cells[c], widths[c]);
    return line;
  };
  out.heading("THE BOOKS YEAR BY YEAR");
  out.line("");
  out.heading(join(header));
  for (const auto& row : rows) out.line(join(row));
  // Adds nothing when there are no lines, which leaves the headings above as the whole text.
  writeTrends(out, lines);
  return out.take();
}

}  // namespace hb
