/*
 * Runs the driver as a child and gathers its output in lines_, which waitForLine and wait both
 * extend, so the lines in an Exit include those an earlier waitForLine read.
 */
#include "tests/fault/driver_process.h"

#include <algorithm>
#include <chrono>

namespace hb::test {
namespace {

// A safety net against a driver that hangs; no test waits this long.
constexpr std::chrono::milliseconds kQuietLimit = std::chrono::minutes(1);

std::vector<std::string> driverCommand(const std::filesystem::path& directory, std::string_view script,
                                       const std::vector<std::string>& options) {
  std::vector<std::string> argv{LEDGER_DRIVER};
  // Options go before the directory: the driver stops looking for them at the first argument
  // without "--".
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(directory.string());
  argv.emplace_back(script);
  return argv;
}

}  // namespace

DriverProcess::DriverProcess(const std::filesystem::path& directory, std::string_view script,
                             const std::vector<std::string>& options)
    : child_(driverCommand(directory, script, options), {.errorsApart = true}) {}

bool DriverProcess::readLine() {
  std::optional<std::string> line = child_.readLine(kQuietLimit);
  if (line) lines_.push_back(std::move(*line));
  // Moving the string out leaves the optional engaged, so this still tells a line, even an empty
  // one, from none.
  return line.has_value();
}

bool DriverProcess::waitForLine(std::string_view line, int count) {
  auto seen = [&] { return std::count(lines_.begin(), lines_.end(), line) >= count; };
  // Lines already read count, so a second wait for "saved" needs count 2 to see a new one.
  while (!seen())
    if (!readLine()) return false;
  return true;
}

DriverProcess::Exit DriverProcess::wait() {
  while (readLine()) {
  }
  ChildExit ended = child_.finish();
  return {ended.status, lines_, std::move(ended.err)};
}

DriverProcess::Exit runDriver(const std::filesystem::path& directory, std::string_view script,
                              const std::vector<std::string>& options) {
  return DriverProcess(directory, script, options).wait();
}

}  // namespace hb::test
