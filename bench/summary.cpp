#include "bench/summary.h"

#include <cstdio>

namespace hb::bench {
namespace {

constexpr const char* kLimitSuffix = "/one_read";

bool isLimit(const std::string& name) {
  const std::string suffix = kLimitSuffix;
  return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Real time of one iteration in microseconds, whatever unit the run used.
double microseconds(const benchmark::BenchmarkReporter::Run& run) {
  return run.GetAdjustedRealTime() * 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
}

std::string timeText(double us) {
  char text[32];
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
    if (run.error_occurred) continue;
    // With repetitions the median stands for the case.
    if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
    // The case's own name, without what the runner adds ("/manual_time").
    const std::string name = run.run_name.function_name;
    if (runs_.count(name) == 0) order_.push_back(name);
    if (run.run_type == Run::RT_Aggregate || runs_.count(name) == 0) runs_.insert_or_assign(name, run);
  }
}

void SummaryReporter::printSummary() const {
  std::printf("\n%-24s %12s %12s %8s  %s\n", "case", "figure", "limit", "ratio", "counters");
  for (const std::string& name : order_) {
    if (isLimit(name)) continue;
    const Run& run = runs_.at(name);
    const double us = microseconds(run);
    std::string limit = "-", ratio = "-";
    if (auto it = runs_.find(name + kLimitSuffix); it != runs_.end()) {
      const double limitUs = microseconds(it->second);
      limit = timeText(limitUs);
      char text[16];
      std::snprintf(text, sizeof text, "%.2fx", us / limitUs);
      ratio = text;
    }
    std::printf("%-24s %12s %12s %8s  %s\n", name.c_str(), timeText(us).c_str(), limit.c_str(), ratio.c_str(),
                countersText(run.counters).c_str());
  }
  std::fflush(stdout);
}

}  // namespace hb::bench
