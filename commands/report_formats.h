// The report's four forms: text for a terminal, CSV for a spreadsheet, one
// self-contained HTML page to print and JSON for a program.
#pragma once

#include <string>
#include <vector>

#include "commands/report.h"

namespace hb {

// How text may be drawn: block characters need a UTF-8 locale, colour a
// terminal that has not been told NO_COLOR.
struct TextStyle {
  bool unicode = false;
  bool colour = false;
};

std::string yearReportText(const YearReport& report, TextStyle style);
std::string yearLinesText(const std::vector<YearLine>& lines, TextStyle style);

std::string yearReportCsv(const YearReport& report);
std::string yearLinesCsv(const std::vector<YearLine>& lines);

std::string yearReportHtml(const YearReport& report);
std::string yearLinesHtml(const std::vector<YearLine>& lines);

std::string yearReportJson(const YearReport& report);
std::string yearLinesJson(const std::vector<YearLine>& lines);

}  // namespace hb
