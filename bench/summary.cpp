/*
 * Collects benchmark results as they are reported and prints them afterwards as a table, one row a
 * case. Runs are kept under the case's name, with a separate list of names in order of first
 * arrival, and the rows follow that list. Each row is worked out only at printing, when a case is
 * matched by name to its reference, so a reference may be reported after the case it serves.
 */
#include "bench/summary.h"

#include <cstdio>

namespace hb::bench {
namespace {

constexpr std::string_view kReferenceMark = "/ref:";

bool isReference(const std::string& name) { return name.find(kReferenceMark) != std::string::npos; }

// Real time of one iteration in microseconds, whatever unit the run used.
double microseconds(const benchmark::BenchmarkReporter::Run& run) {
  // The multiplier is how many of the run's units make a second: 2.5 in milliseconds gives 2.5 *
  // 1e6 / 1e3 = 2500.
  return run.GetAdjustedRealTime() * 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
}

std::string timeText(double us) {
  char text[32];
  // 1500 comes out as "1.50 ms", 12.34 as "12.3 us" and 0.25 as "250 ns".
  if (us >= 1000) std::snprintf(text, sizeof text, "%.2f ms", us / 1000);
  else if (us >= 1) std::snprintf(text, sizeof text, "%.1f us", us);
  else std::snprintf(text, sizeof text, "%.0f ns", us * 1000);
  return text;
}

std::string countersText(const benchmark::UserCounters& counters) {
  std::string out;
  for (const auto& [name, counter] : counters) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%s=%g", out.empty() ? "" : " ", name.c_str(), counter.value);
    out += text;
  }
  return out;
}

}  // namespace

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // A failed run is still shown by the console reporter above, but gets no row and cannot serve
    // as a reference.
    if (run.error_occurred) continue;
    // With repetitions the median stands for the case.
    if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
    // The case's own name, without what the runner adds ("/manual_time").
    const std::string name = run.run_name.function_name;
    // Must come before the insertion below, since a name missing from the map is what marks it as
    // new.
    if (runs_.count(name) == 0) order_.push_back(name);
    // The first plain run is kept until a median replaces it; later plain repetitions change
    // nothing.
    if (run.run_type == Run::RT_Aggregate || runs_.count(name) == 0) runs_.insert_or_assign(name, run);
  }
}

const SummaryReporter::Run* SummaryReporter::referenceFor(const std::string& name, std::string& what) const {
  // Tries the full name, then drops one trailing part at a time: "a/b" looks for "a/b/ref:", then
  // "a/ref:". The longest prefix wins, and among equals the first reported.
  for (std::string prefix = name;;) {
    const std::string start = prefix + std::string(kReferenceMark);
    for (const std::string& candidate : order_) {
      if (!candidate.starts_with(start)) continue;
      what = candidate.substr(start.size());
      return &runs_.at(candidate);
    }
    const std::size_t slash = prefix.rfind('/');
    if (slash == std::string::npos) return nullptr;
    prefix.resize(slash);
  }
}

// A case that counts the bytes sent to the terminal is judged by them,
// beside the cells that changed on the page; every other case by its time.
SummaryReporter::Line SummaryReporter::lineFor(const std::string& name, const Run& run) const {
  Line line{name, timeText(microseconds(run)), "-", "-", countersText(run.counters)};
  char text[48];
  const auto bytes = run.counters.find("bytes"), cells = run.counters.find("cells_changed");
  // Both counters are needed, as the ratio divides one by the other.
  if (bytes != run.counters.end() && cells != run.counters.end()) {
    std::snprintf(text, sizeof text, "%g B", bytes->second.value);
    line.figure = text;
    std::snprintf(text, sizeof text, "%g cells", cells->second.value);
    line.reference = text;
    std::snprintf(text, sizeof text, "%.1f B/cell", bytes->second.value / cells->second.value);
    line.ratio = text;
  } else if (std::string what; const Run* reference = referenceFor(name, what)) {
    // The ratio is case over reference, so 2.00x means twice the reference's time. Without a
    // reference both columns keep their dashes.
    line.reference = timeText(microseconds(*reference)) + " " + what;
    std::snprintf(text, sizeof text, "%.2fx", microseconds(run) / microseconds(*reference));
    line.ratio = text;
  }
  return line;
}

void SummaryReporter::printSummary() const {
  const auto print = [](const Line& l) {
    std::printf("%-24s %10s  %-22s %10s  %s\n", l.name.c_str(), l.figure.c_str(), l.reference.c_str(), l.ratio.c_str(),
                l.counters.c_str());
  };
  std::printf("\n");
  print({"case", "figure", "reference", "ratio", "counters"});
  for (const std::string& name : order_)
    if (!isReference(name)) print(lineFor(name, runs_.at(name)));
  std::fflush(stdout);
}

}  // namespace hb::bench
