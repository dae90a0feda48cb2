// The report as text for an 80-column terminal: each table in as few parts
// of its months as fit, then a bar chart of each month's income against its
// expenses.
#include <algorithm>

#include "commands/report_formats.h"
#include "commands/report_tables.h"
#include "commands/wording.h"

namespace hb::commands {
namespace {

constexpr std::size_t kLineWidth = 80;
constexpr std::size_t kBarWidth = 48;
// Months a part of a table holds, from the fewest parts; the year goes with
// the last part.
constexpr int kMonthsPerPart[] = {6, 4, 3, 2, 1};

constexpr const char* kBold = "\x1b[1m";
constexpr const char* kIncomeColour = "\x1b[32m";
constexpr const char* kExpenseColour = "\x1b[31m";
constexpr const char* kPlain = "\x1b[0m";

class Writer {
 public:
  explicit Writer(TextStyle style) : style_(style) {}
  void line(const std::string& text, const char* colour = nullptr) {
    std::string trimmed = text.substr(0, text.find_last_not_of(' ') + 1);
    if (style_.colour && colour && !trimmed.empty()) trimmed = colour + trimmed + kPlain;
    out_ += trimmed + '\n';
  }
  void heading(const std::string& text) { line(text, kBold); }
  TextStyle style() const { return style_; }
  std::string take() { return std::move(out_); }

 private:
  TextStyle style_;
  std::string out_;
};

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
  w.label = t.title.size();
  w.columns.assign(kColumns, 0);
  for (std::size_t c = 0; c < kColumns; ++c) w.columns[c] = headerText(t, c).size();
  for (const auto& row : t.rows) {
    w.label = std::max(w.label, row.label.size());
    for (std::size_t c = 0; c < kColumns; ++c) w.columns[c] = std::max(w.columns[c], cellText(row.cells[c]).size());
  }
  return w;
}

// The columns of each part: the fewest parts whose lines all fit.
std::vector<std::vector<std::size_t>> partsOf(const Widths& w) {
  std::vector<std::vector<std::size_t>> parts;
  for (int perPart : kMonthsPerPart) {
    parts.clear();
    bool fits = true;
    for (int first = 0; first < kMonths; first += perPart) {
      std::vector<std::size_t> part;
      for (int m = first; m < first + perPart; ++m) part.push_back(static_cast<std::size_t>(m));
      if (first + perPart == kMonths) part.push_back(kMonths);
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
  if (std::find(t.marked.begin(), t.marked.end(), true) != t.marked.end()) {
    out.line(kMarkNote);
    out.line("");
  }
}

// A bar of eighths of a character in block characters, or of whole ones in
// ASCII; a figure at or below 0 draws none.
std::string bar(Cents figure, Cents largest, bool unicode, char ascii) {
  if (figure <= 0 || largest <= 0) return "";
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
  return static_cast<std::size_t>(std::count_if(b.begin(), b.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

void writeChart(Writer& out, const YearReport& r) {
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
      if (l.ledger.recorded(m)) {
        const Cents figure = l.ledger.monthTotal(m);
        std::string drawn = bar(figure, largest, unicode, l.ascii);
        if (out.style().colour && !drawn.empty()) drawn = l.colour + drawn + kPlain;
        text += drawn + std::string(kBarWidth - barColumns(figure, largest, unicode), ' ') + ' ' +
                padLeft(moneyText(figure, true), figureWidth);
      }
      out.line(text);
    }
  }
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
  return out.take();
}

}  // namespace hb::commands
