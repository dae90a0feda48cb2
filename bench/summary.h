// The table printed after the benchmarks: each figure beside its limit.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace hb::bench {

// Reports as the console reporter does and keeps every run, so that the
// summary can set a case beside its limit, the run named "<case>/one_read".
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  void printSummary() const;

 private:
  std::vector<std::string> order_;
  std::map<std::string, Run> runs_;
};

}  // namespace hb::bench
