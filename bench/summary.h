// The table printed after the benchmarks: each figure beside its reference.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace hb::bench {

// Reports as the console reporter does and keeps every run, so that the
// summary can set a case beside its reference. A reference is a run named
// "<prefix>/ref:<what it is>"; it stands beside every case whose name starts
// with "<prefix>/", the nearest one counting.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  void printSummary() const;

 private:
  struct Line {
    std::string name, figure, reference, ratio, counters;
  };
  const Run* referenceFor(const std::string& name, std::string& what) const;
  Line lineFor(const std::string& name, const Run& run) const;

  std::vector<std::string> order_;
  std::map<std::string, Run> runs_;
};

}  // namespace hb::bench
