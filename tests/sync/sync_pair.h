// Two Syncthing devices on this machine that share one books directory, as
// a household's laptop and desktop do: each with its own home, listening on
// loopback only with every way out to the internet off, set up and watched
// through its REST API. Every wait is bounded and throws, saying what each
// device reported and the end of its log; every process started is stopped
// when the pair goes, the test failed or not.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace hb::test {

// The folder both devices share.
inline constexpr std::string_view kSharedFolder = "books";

// Whether Syncthing is installed, for a test to skip without it.
bool syncthingInstalled();

// One Syncthing under root: its home (keys, configuration, database, log)
// and its books directory.
class SyncDevice {
 public:
  // Generates its keys and configuration and starts it.
  SyncDevice(std::string name, const std::filesystem::path& root);
  ~SyncDevice();
  SyncDevice(const SyncDevice&) = delete;
  SyncDevice& operator=(const SyncDevice&) = delete;

  // Waits until it answers, learns its device ID and checks that it took
  // the loopback-only options.
  void waitUntilReady();

  const std::string& name() const { return name_; }
  const std::filesystem::path& books() const { return books_; }
  const std::string& id() const { return id_; }
  std::string syncAddress() const;

  // A REST call with the device's API key; an answer other than 200 throws.
  nlohmann::json call(std::string_view method, const std::string& target, const nlohmann::json& body = {});
  nlohmann::json get(const std::string& target);
  // Scans the shared folder now. What kept it from being scanned, such as
  // its being paused; empty once it was.
  std::string scan();

  // The last lines of its log, for a failure to show.
  std::string logTail() const;
  // SIGTERM, and SIGKILL when it has not ended within 10 seconds.
  void stop();

 private:
  // The body of a call answered with 200, or what went wrong.
  struct Answer {
    bool ok = false;
    std::string text;
  };
  Answer tryCall(std::string_view method, const std::string& target, const std::string& body);
  void waitUntilAnswering();
  void checkLoopbackOnly();

  std::string name_;
  std::filesystem::path home_;
  std::filesystem::path books_;
  std::string apiKey_;
  int guiPort_ = 0;
  int syncPort_ = 0;
  std::optional<ChildProcess> process_;
  std::string id_;
};

class SyncPair {
 public:
  // Starts both devices, introduces them to each other, shares their books
  // directories as one folder and waits until they are in sync.
  SyncPair();

  // Pauses or resumes the shared folder on both devices.
  void pause();
  void resume();
  // Scans both books directories now, then waits until both devices are
  // connected, idle and hold all that the other holds.
  void waitInSync(std::chrono::seconds limit = std::chrono::seconds(60));

  SyncDevice& laptop() { return laptop_; }
  SyncDevice& desktop() { return desktop_; }

 private:
  void setPaused(bool paused);

  TempDir root_{"homebooks-sync"};  // removed last, once both devices have stopped
  SyncDevice laptop_{"laptop", root_.path()};
  SyncDevice desktop_{"desktop", root_.path()};
};

// The conflict copies Syncthing has made in a books directory
// (INCOME.sync-conflict-20261225-101010-ABCDEFG.REC), in name order. The
// copy holds the save with the older modification time; the device in its
// name is no sure sign of whose save that was (Syncthing 1.19 names the
// device whose save won).
std::vector<std::filesystem::path> conflictCopies(const std::filesystem::path& books);

// The months an income record file holds, in record order, as "2026 MARCH".
std::vector<std::string> incomeMonths(const std::filesystem::path& file);

}  // namespace hb::test
