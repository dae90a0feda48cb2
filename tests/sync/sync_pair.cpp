#include "tests/sync/sync_pair.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <unistd.h>

#include "records/ledger_layouts.h"
#include "tests/sync/loopback_http.h"

namespace hb::test {
namespace fs = std::filesystem;
namespace {

using Clock = std::chrono::steady_clock;
using json = nlohmann::json;
constexpr std::chrono::milliseconds kPoll{200};
constexpr std::chrono::seconds kCallLimit{20};
constexpr std::chrono::seconds kStartLimit{30};

std::optional<fs::path> syncthingPath() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((fs::path(dir) / "syncthing").c_str(), X_OK) == 0) return fs::path(dir) / "syncthing";
  return std::nullopt;
}

fs::path syncthing() {
  if (std::optional<fs::path> found = syncthingPath()) return *found;
  throw std::runtime_error("syncthing is not installed (tools/install-deps installs it)");
}

std::string fileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Syncthing's own choice of configuration version, from the configuration
// it generated, so that ours is read as it is written and not migrated.
std::string configVersion(const fs::path& generated) {
  const std::string text = fileText(generated);
  constexpr std::string_view kOpening = "<configuration version=\"";
  const std::size_t from = text.find(kOpening);
  const std::size_t to = from == std::string::npos ? from : text.find('"', from + kOpening.size());
  if (to == std::string::npos)
    throw std::runtime_error(generated.string() + ": no configuration version in what syncthing generated");
  return text.substr(from + kOpening.size(), to - from - kOpening.size());
}

// Only loopback, and nothing that reaches out: no discovery, relays, NAT
// traversal, usage or crash reports, upgrades. What is left out is
// Syncthing's default; the devices and the folder come through REST.
std::string configuration(const std::string& version, int guiPort, const std::string& apiKey, int syncPort) {
  return "<configuration version=\"" + version + "\">\n"
         "    <gui enabled=\"true\" tls=\"false\">\n"
         "        <address>127.0.0.1:" + std::to_string(guiPort) + "</address>\n"
         "        <apikey>" + apiKey + "</apikey>\n"
         "    </gui>\n"
         "    <options>\n"
         "        <listenAddress>tcp://127.0.0.1:" + std::to_string(syncPort) + "</listenAddress>\n"
         "        <globalAnnounceEnabled>false</globalAnnounceEnabled>\n"
         "        <localAnnounceEnabled>false</localAnnounceEnabled>\n"
         "        <announceLANAddresses>false</announceLANAddresses>\n"
         "        <relaysEnabled>false</relaysEnabled>\n"
         "        <natEnabled>false</natEnabled>\n"
         "        <urAccepted>-1</urAccepted>\n"
         "        <crashReportingEnabled>false</crashReportingEnabled>\n"
         "        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>\n"
         "        <startBrowser>false</startBrowser>\n"
         "        <reconnectionIntervalS>2</reconnectionIntervalS>\n"
         "    </options>\n"
         "</configuration>\n";
}

// What the devices run with: Syncthing otherwise starts itself again as a
// monitor's child, a second process that a test would have to find to stop.
std::vector<std::string> syncthingEnvironment() {
  std::vector<std::string> environment = inheritedEnvironment();
  environment.insert(environment.end(), {"STMONITORED=yes", "STNOUPGRADE=1", "STNODEFAULTFOLDER=1"});
  return environment;
}

// Makes the device's keys, certificate and first configuration in home.
void generate(const fs::path& home) {
  const ChildExit generated =
      ChildProcess({syncthing().string(), "generate", "--home=" + home.string(), "--no-default-folder"},
                   {.environment = syncthingEnvironment()})
          .finish();
  if (generated.status != 0) throw std::runtime_error("syncthing generate failed:\n" + generated.out);
}

template <class Predicate>
bool waitUntil(std::chrono::seconds limit, Predicate done) {
  for (const Clock::time_point deadline = Clock::now() + limit;; std::this_thread::sleep_for(kPoll)) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
  }
}

std::string folderTarget(std::string_view endpoint) {
  return std::string(endpoint) + "?folder=" + std::string(kSharedFolder);
}

}  // namespace

bool syncthingInstalled() { return syncthingPath().has_value(); }

SyncDevice::SyncDevice(std::string name, const fs::path& root)
    : name_(std::move(name)), home_(root / name_), books_(root / (name_ + "-books")) {
  const std::vector<int> ports = freeLoopbackPorts(2);
  guiPort_ = ports[0];
  syncPort_ = ports[1];
  apiKey_ = "homebooks-" + name_ + "-" + std::to_string(guiPort_);
  fs::create_directories(books_);
  generate(home_);
  const std::string version = configVersion(home_ / "config.xml");
  std::ofstream(home_ / "config.xml", std::ios::trunc) << configuration(version, guiPort_, apiKey_, syncPort_);
  // Syncthing logs to its standard output always; a file takes it, where a
  // pipe nobody reads would fill and stop it.
  const std::vector<std::string> serve = {"/bin/sh", "-c", "exec \"$@\" >\"$0\" 2>&1",
                                          (home_ / "syncthing.log").string(), syncthing().string(), "serve",
                                          "--home=" + home_.string(), "--no-browser", "--no-restart", "--no-upgrade"};
  process_.emplace(serve, ChildOptions{.environment = syncthingEnvironment()});
}

void SyncDevice::waitUntilReady() {
  waitUntilAnswering();
  id_ = get("/rest/system/status").at("myID").get<std::string>();
  checkLoopbackOnly();
}

SyncDevice::~SyncDevice() { stop(); }

std::string SyncDevice::syncAddress() const { return "tcp://127.0.0.1:" + std::to_string(syncPort_); }

SyncDevice::Answer SyncDevice::tryCall(std::string_view method, const std::string& target, const std::string& body) {
  const std::optional<HttpAnswer> answer =
      askLoopback(guiPort_, {method, target, {"X-API-Key: " + apiKey_, "Content-Type: application/json"}, body},
                  kCallLimit);
  if (!answer) return {false, "no answer"};
  if (answer->status != 200) return {false, std::to_string(answer->status) + " " + answer->body};
  return {true, answer->body};
}

json SyncDevice::call(std::string_view method, const std::string& target, const json& body) {
  const Answer answer = tryCall(method, target, body.is_null() ? "" : body.dump());
  if (!answer.ok)
    throw std::runtime_error(name_ + ": " + std::string(method) + " " + target + ": " + answer.text + "\n" + logTail());
  return answer.text.empty() ? json() : json::parse(answer.text);
}

json SyncDevice::get(const std::string& target) { return call("GET", target); }

std::string SyncDevice::scan() {
  const Answer answer = tryCall("POST", folderTarget("/rest/db/scan"), "");
  return answer.ok ? std::string() : answer.text;
}

void SyncDevice::waitUntilAnswering() {
  Answer ping;
  const bool answering = waitUntil(kStartLimit, [&] {
    return !process_->running() || (ping = tryCall("GET", "/rest/system/ping", "")).ok;
  });
  if (!answering || !process_->running())
    throw std::runtime_error(name_ + ": syncthing did not answer on 127.0.0.1:" + std::to_string(guiPort_) +
                             " within " + std::to_string(kStartLimit.count()) + " s (" + ping.text + ")\n" + logTail());
}

void SyncDevice::checkLoopbackOnly() {
  const json options = get("/rest/config/options");
  const bool reachesOut = options.at("listenAddresses") != json::array({syncAddress()}) ||
                          options.at("globalAnnounceEnabled").get<bool>() ||
                          options.at("localAnnounceEnabled").get<bool>() || options.at("relaysEnabled").get<bool>() ||
                          options.at("natEnabled").get<bool>() || options.at("urAccepted").get<int>() >= 0 ||
                          options.at("crashReportingEnabled").get<bool>();
  if (reachesOut)
    throw std::runtime_error(name_ + ": syncthing did not take the loopback-only options: " + options.dump());
}

std::string SyncDevice::logTail() const {
  constexpr std::size_t kLines = 15;
  std::vector<std::string> lines;
  std::istringstream log(fileText(home_ / "syncthing.log"));
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  std::string tail = name_ + "'s log ends:\n";
  for (std::size_t i = lines.size() > kLines ? lines.size() - kLines : 0; i < lines.size(); ++i)
    tail += lines[i] + "\n";
  return tail;
}

void SyncDevice::stop() {
  if (!process_ || !process_->running()) return;
  process_->kill(SIGTERM);
  if (!waitUntil(std::chrono::seconds(10), [&] { return !process_->running(); })) process_->kill(SIGKILL);
  process_->finish();
}

SyncPair::SyncPair() {
  // Both started before either is waited for: each takes a second or two.
  laptop_.waitUntilReady();
  desktop_.waitUntilReady();
  // Only the laptop dials: the desktop knows it first, with no address to
  // dial, and then the laptop learns where the desktop listens. Two devices
  // that dial each other at once can both wait out a 20-second hello.
  desktop_.call("POST", "/rest/config/devices",
                {{"deviceID", laptop_.id()}, {"name", laptop_.name()}, {"addresses", json::array({"dynamic"})}});
  laptop_.call("POST", "/rest/config/devices",
               {{"deviceID", desktop_.id()},
                {"name", desktop_.name()},
                {"addresses", json::array({desktop_.syncAddress()})}});
  // No watcher and an hourly rescan: a test says when a device looks at
  // its books, so that nothing is seen while a test is still writing.
  for (SyncDevice* device : {&laptop_, &desktop_})
    device->call("POST", "/rest/config/folders",
                 {{"id", kSharedFolder},
                  {"label", "Books"},
                  {"path", device->books().string()},
                  {"type", "sendreceive"},
                  {"rescanIntervalS", 3600},
                  {"fsWatcherEnabled", false},
                  {"devices", json::array({{{"deviceID", laptop_.id()}}, {{"deviceID", desktop_.id()}}})}});
  waitInSync();
}

void SyncPair::setPaused(bool paused) {
  for (SyncDevice* device : {&laptop_, &desktop_})
    device->call("PATCH", "/rest/config/folders/" + std::string(kSharedFolder), {{"paused", paused}});
}

void SyncPair::pause() { setPaused(true); }
void SyncPair::resume() { setPaused(false); }

namespace {

// What one device says of itself and of the other: connected, the folder
// idle and needing nothing, the other holding all of it.
struct Standing {
  json connection, status, completion;

  static Standing of(SyncDevice& device, SyncDevice& other) {
    return {device.get("/rest/system/connections").at("connections").value(other.id(), json::object()),
            device.get(folderTarget("/rest/db/status")),
            device.get(folderTarget("/rest/db/completion") + "&device=" + other.id())};
  }
  bool settled() const {
    return connection.value("connected", false) && status.at("state") == "idle" &&
           status.at("needTotalItems") == 0 && completion.at("completion") == 100 &&
           completion.at("needItems") == 0 && completion.at("needDeletes") == 0;
  }
  // What changes while files still move.
  json progress() const { return {status.at("sequence"), status.at("globalFiles"), status.at("globalBytes")}; }
  std::string said(const std::string& name) const {
    return name + ": connected " + connection.value("connected", json(false)).dump() + ", folder " + status.dump() +
           ", the other's completion " + completion.dump();
  }
};

}  // namespace

void SyncPair::waitInSync(std::chrono::seconds limit) {
  // A folder just resumed refuses to scan until it has started again.
  for (SyncDevice* device : {&laptop_, &desktop_}) {
    std::string failure;
    if (!waitUntil(limit, [&] { return (failure = device->scan()).empty(); }))
      throw std::runtime_error(device->name() + ": the books folder could not be scanned within " +
                               std::to_string(limit.count()) + " s: " + failure + "\n" + device->logTail());
  }
  // Both settled, and nothing moved since the last look: one look alone can
  // come between an index sent and its files asked for.
  json before;
  Standing laptop, desktop;
  const bool inSync = waitUntil(limit, [&] {
    laptop = Standing::of(laptop_, desktop_);
    desktop = Standing::of(desktop_, laptop_);
    const json now = {laptop.progress(), desktop.progress()};
    const bool steady = laptop.settled() && desktop.settled() && now == before;
    before = laptop.settled() && desktop.settled() ? now : json();
    return steady;
  });
  if (!inSync)
    throw std::runtime_error("the laptop and the desktop were not in sync within " + std::to_string(limit.count()) +
                             " s\n" + laptop.said("laptop") + "\n" + desktop.said("desktop") + "\n" +
                             laptop_.logTail() + desktop_.logTail());
}

std::vector<fs::path> conflictCopies(const fs::path& books) {
  std::vector<fs::path> copies;
  for (const fs::directory_entry& entry : fs::directory_iterator(books))
    if (entry.path().filename().string().find(".sync-conflict-") != std::string::npos) copies.push_back(entry.path());
  std::sort(copies.begin(), copies.end());
  return copies;
}

std::vector<std::string> incomeMonths(const fs::path& file) {
  const std::string bytes = fileText(file);
  const std::span<const std::uint8_t> all(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  std::vector<std::string> months;
  for (std::size_t at = 0; at + kIncomeLayout.length <= all.size(); at += kIncomeLayout.length) {
    const std::span<const std::uint8_t> record = all.subspan(at, kIncomeLayout.length);
    const double year = numberIn(record, kIncomeLayout.year);
    if (year == 0) break;
    months.push_back(std::to_string(static_cast<int>(year)) + " " +
                     std::string(MonthName::stored(textIn(record, kIncomeLayout.month)).word()));
  }
  return months;
}

}  // namespace hb::test
