// ledger_driver: the program's flows on the headless console, in a process
// of its own, so that tests can kill it, limit it or run two at once.
//
//   ledger_driver [--file-size-limit BYTES] [--as-nobody] DIRECTORY SCRIPT
//
// It runs in DIRECTORY (record files and screen images there) and types
// SCRIPT, in the notation of tests/fault/scripts.h. "!" prints "saved" once
// the program has taken the keys before it and asks for the next one: put
// after S or E, the save has returned. "@" prints "paused" there and waits
// until the process is killed.
//
// Exit status: 0 when the script ran out or the program ended, 2 when a
// service failed (reported as the program reports it), 3 when the fault
// cannot be set up, 64 for a bad command line.
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/console.h"
#include "tests/support/headless_backend.h"
#include "console/service_failure.h"
#include "forms/services.h"
#include "shell/shell.h"
#include "tests/fault/scripts.h"

namespace {

constexpr int kServiceFailed = 2;
constexpr int kCannotSetUp = 3;
constexpr int kUsage = 64;
constexpr uid_t kNobody = 65534;

void say(const char* line) {
  std::puts(line);
  std::fflush(stdout);
}

[[noreturn]] void cannotSetUp(const char* what) {
  std::fprintf(stderr, "ledger_driver: %s: %s\n", what, std::strerror(errno));
  std::exit(kCannotSetUp);
}

// Root passes every permission check, so a read-only file or directory is
// only read-only to a process that has given root up.
void becomeNobody() {
  if (::geteuid() != 0) return;
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
    cannotSetUp("cannot give up root");
}

// Writes past the limit fail with EFBIG instead of killing the process.
void limitFileSize(const char* bytes) {
  const rlim_t limit = std::strtoull(bytes, nullptr, 10);
  const rlimit r{limit, limit};
  if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &r) != 0)
    cannotSetUp("cannot limit the file size");
}

// The keys of the script up to the next marker; the marker's checkpoint
// types the part after it.
void queue(hb::HeadlessBackend& keys, std::string_view script) {
  std::size_t marker = script.find_first_of("!@");
  hb::test::script::type(keys, script.substr(0, marker));
  if (marker == std::string_view::npos) return;
  const bool pause = script[marker] == '@';
  std::string_view rest = script.substr(marker + 1);
  keys.then([&keys, pause, rest] {
    if (pause) {
      say("paused");
      for (;;) ::pause();
    }
    say("saved");
    queue(keys, rest);
  });
}

}  // namespace

int main(int argc, char** argv) {
  const char* sizeLimit = nullptr;
  bool asNobody = false;
  int arg = 1;
  for (; arg < argc && std::strncmp(argv[arg], "--", 2) == 0; ++arg) {
    if (std::strcmp(argv[arg], "--file-size-limit") == 0 && arg + 1 < argc) sizeLimit = argv[++arg];
    else if (std::strcmp(argv[arg], "--as-nobody") == 0) asNobody = true;
    else break;
  }
  if (argc - arg != 2) {
    std::fprintf(stderr, "usage: ledger_driver [--file-size-limit BYTES] [--as-nobody] DIRECTORY SCRIPT\n");
    return kUsage;
  }
  if (::chdir(argv[arg]) != 0) cannotSetUp(argv[arg]);
  if (asNobody) becomeNobody();
  if (sizeLimit) limitFileSize(sizeLimit);

  hb::HeadlessBackend keys;
  hb::Console console(keys);
  hb::ScreenLibrary screens({"."});
  hb::Services services{console, screens, "."};
  queue(keys, argv[arg + 1]);
  try {
    hb::runProgram(services);
  } catch (const hb::ScriptExhausted&) {
  } catch (const hb::ServiceFailure& failure) {
    std::fprintf(stderr, "homebooks: %s\n", failure.what());
    return kServiceFailed;
  }
  return 0;
}
