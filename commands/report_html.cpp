// The report as one self-contained HTML page: no file, font or script
// beside it, which the page's content policy enforces, laid out to print on
// A4 in landscape: a chart of the months, then the tables.
#include <algorithm>
#include <cstdio>

#include "commands/escape.h"
#include "commands/report_formats.h"
#include "commands/report_sections.h"
#include "commands/report_tables.h"
#include "commands/wording.h"

namespace hb {
namespace {

// Ends inside the title element, which kStyle closes: page() puts the escaped title between the
// two. The policy lets in inline styles and nothing else, so an image, font or script added to the
// page would not load.
constexpr const char* kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<title>)";

// The class names here are those the functions below write (income, expense, grid, zero, total,
// over, note, sections, trend); one renamed on one side only loses its look without an error.
constexpr const char* kStyle = R"(</title>
<style>
@page { size: A4 landscape; margin: 12mm; }
body { font: 8pt/1.3 sans-serif; color: #000; background: #fff; margin: 0; }
h1 { font-size: 14pt; margin: 0 0 3mm; }
h2 { font-size: 10pt; margin: 4mm 0 1mm; }
section { break-inside: avoid; }
table { border-collapse: collapse; width: 100%; table-layout: fixed; }
th:first-child { width: 15%; }
th, td { padding: 0.5mm 1.2mm; text-align: right; white-space: nowrap; border-bottom: 0.2mm solid #bbb; }
th:first-child, td:first-child { text-align: left; }
tr.total td { font-weight: bold; border-top: 0.3mm solid #000; }
p.note { font-size: 7pt; margin: 1mm 0; }
svg { display: block; width: 100%; height: 62mm; break-inside: avoid; }
svg text { font: 12px sans-serif; fill: #000; }
svg .income { fill: #2e7d32; }
svg .expense { fill: #c62828; }
svg .grid { stroke: #bbb; stroke-width: 1; }
svg .zero { stroke: #000; stroke-width: 1.5; }
div.sections { display: grid; grid-template-columns: 1fr 1fr 1fr; column-gap: 5mm; }
div.sections th:first-child { width: 30%; }
div.sections table { font-size: 7pt; }
div.sections th, div.sections td { padding: 0.2mm 0.8mm; }
div.sections h2 { margin-top: 2mm; }
tr.over td { color: #b71c1c; font-weight: bold; }
svg.trend { display: inline; width: 30mm; height: 6mm; vertical-align: middle; }
svg.trend polyline { fill: none; stroke: #000; stroke-width: 2; }
</style>
</head>
<body>
)";

constexpr const char* kTail = "</body>\n</html>\n";

// The chart's drawing area in the units of its view box.
constexpr double kChartWidth = 1000, kChartHeight = 300;
// The margins hold the text: money labels to the left of 90, the legend above 30 and the group
// labels below 270.
constexpr double kPlotLeft = 90, kPlotRight = 990, kPlotTop = 30, kPlotBottom = 270;

// The decimal sign follows LC_NUMERIC. SVG needs a point, and a comma would split a coordinate in
// two, so the program must leave that locale category alone.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// A step between grid lines of 1, 2 or 5 times a power of ten cents that
// splits the range into at most five.
Cents gridStep(Cents range) {
  Cents step = 1;
  for (;;) {
    // The factors are tried in rising order, so the first that fits is the smallest step. For a
    // range of 1234, 200 gives 6 and is too fine, 500 gives 2 and is taken. The division drops the
    // remainder, so 599 still takes a step of 100.
    for (Cents factor : {1, 2, 5})
      if (range / (step * factor) <= 5) return step * factor;
    step *= 10;
  }
}

struct ChartGroup {
  std::string label;
  // None draws no bar, while 0 draws one of no height that keeps its tooltip.
  std::optional<Cents> income, expenses;
};

// Bars of income and of expenses side by side for each group, from a zero
// line, with grid lines labelled in money.
std::string svgChart(const std::string& caption, const std::vector<ChartGroup>& groups) {
  // Starting both at 0 keeps the zero line in the chart even when the figures all lie on one side
  // of it.
  Cents low = 0, high = 0;
  for (const ChartGroup& g : groups)
    for (const auto& figure : {g.income, g.expenses}) {
      if (!figure) continue;
      low = std::min(low, *figure);
      high = std::max(high, *figure);
    }
  // With no figures, or only zeros, the range would be 0 and the scale below would divide by it;
  // 100 cents stand in.
  if (high == low) high = low + 100;
  const double scale = (kPlotBottom - kPlotTop) / static_cast<double>(high - low);
  // SVG counts y downwards, so the highest amount lands at kPlotTop and the lowest at kPlotBottom.
  auto y = [&](Cents v) { return kPlotTop + static_cast<double>(high - v) * scale; };

  std::string svg = "<svg viewBox=\"0 0 " + number(kChartWidth) + " " + number(kChartHeight) +
                    "\" role=\"img\" aria-label=\"" + htmlText(caption) + "\">\n";
  const Cents step = gridStep(high - low);
  // The division rounds towards 0, so a negative low starts at the first multiple inside the
  // range: -1234 with a step of 1000 starts at -1000. Going by multiples of step also meets 0
  // exactly, which the zero line's class depends on.
  for (Cents v = (low / step) * step; v <= high; v += step) {
    if (v < low) continue;
    svg += "<line class=\"" + std::string(v == 0 ? "zero" : "grid") + "\" x1=\"" + number(kPlotLeft) + "\" x2=\"" +
           number(kPlotRight) + "\" y1=\"" + number(y(v)) + "\" y2=\"" + number(y(v)) + "\"/>\n";
    svg += "<text x=\"" + number(kPlotLeft - 6) + "\" y=\"" + number(y(v) + 4) + "\" text-anchor=\"end\">" +
           moneyText(v, true) + "</text>\n";
  }
  // At least 1, so that a chart without groups does not divide by 0.
  const double groupWidth = (kPlotRight - kPlotLeft) / static_cast<double>(std::max<std::size_t>(groups.size(), 1));
  // Twelve months get 75 units each: 9 free, two bars of 27, then 12 free before the next group.
  const double barWidth = groupWidth * 0.36;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const ChartGroup& g = groups[i];
    const double left = kPlotLeft + groupWidth * static_cast<double>(i) + groupWidth * 0.12;
    struct Bar {
      // Refers to the group's own figure, which outlives the bar.
      const std::optional<Cents>& figure;
      // kind is the style's class and name the word in the tooltip; they differ for expenses, so
      // they are kept apart.
      const char* kind;
      const char* name;
    };
    const Bar bars[] = {{g.income, "income", "income"}, {g.expenses, "expense", "expenses"}};
    for (std::size_t b = 0; b < 2; ++b) {
      if (!bars[b].figure) continue;
      const Cents v = *bars[b].figure;
      // A bar runs between its figure and zero. For a negative figure zero is the top edge, so the
      // height never comes out negative, which SVG does not allow.
      const double top = y(std::max<Cents>(v, 0)), bottom = y(std::min<Cents>(v, 0));
      svg += "<rect class=\"" + std::string(bars[b].kind) + "\" x=\"" + number(left + barWidth * static_cast<double>(b)) +
             "\" y=\"" + number(top) + "\" width=\"" + number(barWidth) + "\" height=\"" + number(bottom - top) +
             "\"><title>" + htmlText(g.label) + " " + bars[b].name + " " + moneyText(v, true) + "</title></rect>\n";
    }
    // left + barWidth is where the two bars meet, so the label is centred under the pair even if
    // one bar is missing.
    svg += "<text x=\"" + number(left + barWidth) + "\" y=\"" + number(kPlotBottom + 20) + "\" text-anchor=\"middle\">" +
           htmlText(g.label) + "</text>\n";
  }
  svg += "<rect class=\"income\" x=\"" + number(kPlotLeft) + "\" y=\"4\" width=\"14\" height=\"14\"/>"
         "<text x=\"" + number(kPlotLeft + 20) + "\" y=\"16\">Income</text>\n";
  svg += "<rect class=\"expense\" x=\"" + number(kPlotLeft + 100) + "\" y=\"4\" width=\"14\" height=\"14\"/>"
         "<text x=\"" + number(kPlotLeft + 120) + "\" y=\"16\">Expenses</text>\n";
  return svg + "</svg>\n";
}

std::string tableHtml(const ReportTable& t) {
  std::string html = "<section>\n<h2>" + htmlText(t.title) + "</h2>\n<table>\n<tr><th></th>";
  // marked is read by the column's index, so it needs an entry for each column.
  for (std::size_t c = 0; c < t.columns.size(); ++c)
    html += "<th>" + htmlText(t.columns[c]) + (t.marked[c] ? "*" : "") + "</th>";
  html += "</tr>\n";
  for (const auto& row : t.rows) {
    html += row.total ? "<tr class=\"total\">" : "<tr>";
    html += "<td>" + htmlText(row.label) + "</td>";
    // A figure that is missing leaves its cell empty instead of showing an amount of 0.
    for (const auto& cell : row.cells) html += "<td>" + (cell ? moneyText(*cell, true) : std::string()) + "</td>";
    html += "</tr>\n";
  }
  html += "</table>\n";
  // The star is explained only where a column carries one.
  if (std::find(t.marked.begin(), t.marked.end(), true) != t.marked.end())
    html += "<p class=\"note\">" + htmlText(kMarkNote) + "</p>\n";
  if (t.averagedOver) html += "<p class=\"note\">" + htmlText(averageNote(*t.averagedOver)) + "</p>\n";
  return html + "</section>\n";
}

// A section's table; a row over its target in colour, its word saying so.
std::string sectionHtml(const SectionTable& t) {
  std::string html = "<section>\n<h2>" + htmlText(t.title) + "</h2>\n";
  // A section without rows is written as its title and notes, with no empty table.
  if (!t.rows.empty()) {
    html += "<table>\n<tr><th></th>";
    for (const std::string& c : t.columns) html += "<th>" + htmlText(c) + "</th>";
    html += "</tr>\n";
    for (const auto& row : t.rows) {
      // Over comes before total: a total row over its target gets the colour, not the total's rule
      // above it.
      html += row.over ? "<tr class=\"over\">" : row.total ? "<tr class=\"total\">" : "<tr>";
      html += "<td>" + htmlText(row.label) + "</td>";
      for (const SectionCell& c : row.cells) html += "<td>" + htmlText(c.word == "OVER" ? "over" : c.text()) + "</td>";
      html += "</tr>\n";
    }
    html += "</table>\n";
  }
  for (const std::string& note : t.notes) html += "<p class=\"note\">" + htmlText(note) + "</p>\n";
  return html + "</section>\n";
}

// A line through a category's yearly totals, from the least to the most.
std::string trendSvg(const Trend& t) {
  constexpr double kWidth = 120, kHeight = 24, kEdge = 2;
  // The iterators are dereferenced below, so totals must not be empty; trendsHtml returns before
  // this when there are no lines.
  const auto [low, high] = std::minmax_element(t.totals.begin(), t.totals.end());
  const double range = *high == *low ? 1 : static_cast<double>(*high - *low);
  // A single year has no gap to divide by: its step is 0 and the line is one point.
  const double step = t.totals.size() > 1 ? (kWidth - 2 * kEdge) / static_cast<double>(t.totals.size() - 1) : 0;
  std::string points;
  for (std::size_t i = 0; i < t.totals.size(); ++i) {
    // Equal totals give a flat line at half height. Otherwise the least sits at 22 and the most at
    // 2: totals of 100, 200 and 300 become the points 2,22 then 60,12 then 118,2.
    const double y = *high == *low ? kHeight / 2
                                   : kHeight - kEdge - static_cast<double>(t.totals[i] - *low) / range * (kHeight - 2 * kEdge);
    if (i > 0) points += ' ';
    points += number(kEdge + step * static_cast<double>(i));
    points += ',';
    points += number(y);
  }
  return "<svg class=\"trend\" viewBox=\"0 0 " + number(kWidth) + " " + number(kHeight) + "\" role=\"img\" aria-label=\"" +
         htmlText(t.category + " year by year") + "\"><polyline points=\"" + points + "\"/></svg>";
}

// Yearly figures a trend's row shows beside its line, the latest.
constexpr std::size_t kTrendYears = 6;

std::string trendsHtml(const std::vector<YearLine>& lines) {
  if (lines.empty()) return "";
  // Taking the smaller count keeps the unsigned subtraction from wrapping: 9 years start at index
  // 3, while 4 years start at 0.
  const std::size_t first = lines.size() - std::min(kTrendYears, lines.size());
  std::string html = "<section>\n<h2>EACH CATEGORY YEAR BY YEAR</h2>\n<table>\n<tr><th>CATEGORY</th>";
  for (std::size_t i = first; i < lines.size(); ++i) html += "<th>" + htmlText(yearText(lines[i].year)) + "</th>";
  html += "<th>TREND</th></tr>\n";
  for (const Trend& t : trendsOf(lines)) {
    html += "<tr><td>" + htmlText(t.ledger + " " + t.category) + "</td>";
    // totals has one entry for each line, in the same order, so the year's index serves both.
    for (std::size_t i = first; i < lines.size(); ++i) html += "<td>" + moneyText(t.totals[i], true) + "</td>";
    // The line is drawn from all the totals, including years whose figures are not in the row.
    html += "<td>" + trendSvg(t) + "</td></tr>\n";
  }
  html += "</table>\n";
  if (first > 0)
    html += "<p class=\"note\">" + htmlText("The trend covers all " + counted(lines.size(), "year") + "; the figures the last " +
                                             counted(kTrendYears, "year")) + "</p>\n";
  return html + "</section>\n";
}

// The title is escaped here, in both places, but body goes in as it is: whoever builds it must
// have escaped its text.
std::string page(const std::string& title, const std::string& body) {
  return kHead + htmlText(title) + kStyle + "<h1>" + htmlText(title) + "</h1>\n" + body + kTail;
}

}  // namespace

std::string yearReportHtml(const YearReport& report) {
  const std::string year = yearText(report.year);
  if (!report.recordedAtAll())
    return page("The books of " + year, "<p>Nothing is recorded for " + htmlText(year) + ".</p>\n");
  std::vector<ChartGroup> months;
  for (int m = 0; m < kMonths; ++m) {
    // Only recorded months give a figure, so a month without a record leaves a gap and is not
    // taken for a month of 0.
    auto figure = [m](const LedgerYear& l) { return l.recorded(m) ? std::optional(l.monthTotal(m)) : std::nullopt; };
    months.push_back({std::string(monthAbbreviation(m)), figure(report.income), figure(report.expense)});
  }
  std::string body = svgChart("Income against expenses in each month of " + year, months);
  for (const ReportTable& t : reportTables(report)) body += tableHtml(t);
  // Collected first, so that the three-column grid is written only if there is a section to put in
  // it.
  std::string sections;
  for (const SectionTable& t : targetTables(report)) sections += sectionHtml(t);
  for (const SectionTable& t : comparisonTables(report)) sections += sectionHtml(t);
  if (!sections.empty()) body += "<div class=\"sections\">\n" + sections + "</div>\n";
  return page("The books of " + year, body);
}

std::string yearLinesHtml(const std::vector<YearLine>& lines) {
  std::vector<ChartGroup> years;
  std::string table =
      "<section>\n<h2>YEAR BY YEAR</h2>\n<table>\n<tr><th>YEAR</th><th>MONTHS</th><th>INCOME</th><th>EXPENSES</th>"
      "<th>INCOME LESS EXPENSES</th></tr>\n";
  for (const YearLine& l : lines) {
    // Both figures are present for each year, so a ledger with no record of that year shows as 0,
    // unlike the gaps in the monthly chart.
    years.push_back({yearText(l.year), l.income, l.expenses});
    table += "<tr><td>" + htmlText(yearText(l.year)) + "</td><td>" + std::to_string(l.months) + "</td><td>" +
             moneyText(l.income, true) + "</td><td>" + moneyText(l.expenses, true) + "</td><td>" +
             moneyText(l.income - l.expenses, true) + "</td></tr>\n";
  }
  table += "</table>\n</section>\n";
  // With no lines the page still has an empty chart and the table's heading row, and trendsHtml
  // adds nothing.
  return page("The books year by year",
              svgChart("Income against expenses in each year", years) + table + trendsHtml(lines));
}

}  // namespace hb
