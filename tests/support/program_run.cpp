/*
 * Turns a test's choices into a command line and child options for ChildProcess, and looks
 * programs up on the PATH. runHomebooks starts and waits in one call, while a StartedProgram
 * leaves the wait to its holder.
 */
#include "tests/support/program_run.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace hb::test {
namespace {

// A shell opens the output file, as it does for a command written `> FILE`.
std::vector<std::string> commandLine(const std::vector<std::string>& arguments, const RunOptions& options) {
  std::vector<std::string> argv = {HOMEBOOKS_PROGRAM};
  // The shell takes the program as $0 and the file as $1; after the shift, "$@" holds just the
  // arguments appended below. Thanks to exec the program replaces the shell, so the child's pid
  // and exit status are its own.
  if (!options.outputFile.empty())
    argv = {"/bin/sh", "-c", "out=$1; shift; exec \"$0\" \"$@\" >\"$out\"", HOMEBOOKS_PROGRAM,
            options.outputFile.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

// This process's environment with the locale the test chose and none of
// the settings that would change what the program prints.
ChildOptions childOptions(const RunOptions& options) {
  ChildOptions child{.directory = options.directory, .environment = {}, .errorsApart = true,
                     .onTerminal = options.onTerminal, .asNobody = options.asNobody};
  for (std::string& v : inheritedEnvironment()) {
    // An inherited LC_ALL left in would stand in the list beside the chosen one.
    if (v.starts_with("LC_ALL=") || v.starts_with("LANG=") || v.starts_with("NO_COLOR=")) continue;
    child.environment.push_back(std::move(v));
  }
  child.environment.push_back("LC_ALL=" + options.locale);
  child.environment.insert(child.environment.end(), options.environment.begin(), options.environment.end());
  return child;
}

}  // namespace

StartedProgram::StartedProgram(const std::vector<std::string>& arguments, const RunOptions& options)
    : ChildProcess(commandLine(arguments, options), childOptions(options)) {}

ProgramRun runHomebooks(const std::vector<std::string>& arguments, const RunOptions& options) {
  return StartedProgram(arguments, options).wait();
}

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string dir(rest.substr(0, colon));
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    // "/bin:/usr/bin" yields "/bin", then "/usr/bin"; with no colon left the search ends after
    // this entry.
    rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
  }
  return false;
}

}  // namespace hb::test
