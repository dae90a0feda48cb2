/*
 * Keeps copies of a ledger's bytes as dated files in one directory, and moves other files in
 * beside them. A new copy runs through three steps in order: the directory is made, the bytes are
 * written under the day's name, and the surplus is pruned. No index is kept: which copies exist,
 * their order and their number are read back from the file names, so the parser here must go on
 * matching the names that the copies are given.
 */
#include "records/ledger_history.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <tuple>
#include <vector>

#include "console/service_failure.h"
#include "records/copy_name.h"
#include "records/record_copy.h"

namespace hb {
namespace {

std::filesystem::path historyOf(const std::filesystem::path& books) { return books / kHistoryDirectory; }

void makeHistoryDirectory(const std::filesystem::path& books, const SaveCalls& calls) {
  const std::filesystem::path dir = historyOf(books);
  // A directory that is already there is the usual case after the first copy, so EEXIST passes.
  if (calls.mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)
    failWithErrno(std::string(kHistoryDirectory) + "/", "cannot make the directory of the history copies", errno);
}

// A day copy's name, INCOME-20261225.REC or INCOME-20261225-2.REC, as its
// date and number, for putting the copies in order; none for any other name.
struct DayCopy {
  std::string date;
  int number = 1;
  std::filesystem::path path;
};

// The name is cut into start, middle and end by the layout's file name, so one ledger's prune
// passes over the other's copies. INCOME-20261225-2.REC has the middle 20261225-2, which gives
// that date and number 2.
std::optional<DayCopy> dayCopyOf(const std::filesystem::path& path, const RecordLayout& layout) {
  const std::string name = path.filename().string();
  const std::string_view file = layout.fileName;
  const std::size_t dot = file.rfind('.');
  const std::string start = std::string(file.substr(0, dot)) + "-";
  const std::string end(file.substr(dot));
  // The length test keeps start and end from overlapping and leaves at least eight characters for
  // the date.
  if (!name.starts_with(start) || !name.ends_with(end) || name.size() < start.size() + 8 + end.size()) return std::nullopt;
  const std::string middle = name.substr(start.size(), name.size() - start.size() - end.size());
  const auto digits = [](std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
  };
  DayCopy copy{middle.substr(0, 8), 1, path};
  if (!digits(copy.date)) return std::nullopt;
  if (middle.size() == 8) return copy;
  // At most 14 characters means a dash and up to five digits after the date, so stoi below cannot
  // overflow.
  if (middle[8] != '-' || !digits(middle.substr(9)) || middle.size() > 14) return std::nullopt;
  copy.number = std::stoi(middle.substr(9));
  return copy;
}

// The oldest day copies beyond the last kDayCopiesKept are removed: a
// household's pace leaves a month or more of days to go back to.
void pruneDayCopies(const std::filesystem::path& books, const RecordLayout& layout, const SaveCalls& calls) {
  std::vector<DayCopy> copies;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(historyOf(books), error))
    if (auto copy = dayCopyOf(entry.path(), layout)) copies.push_back(*copy);
  if (copies.size() <= kDayCopiesKept) return;
  // Dates of eight digits sort as text in calendar order; the number is compared as an int, so
  // that copy 10 comes after copy 2.
  std::sort(copies.begin(), copies.end(),
            [](const DayCopy& a, const DayCopy& b) { return std::tie(a.date, a.number) < std::tie(b.date, b.number); });
  // Copies are counted, not days: a day with two of them uses two places. With 32 copies, those at
  // 0 and 1 go.
  for (std::size_t i = 0; i + kDayCopiesKept < copies.size(); ++i) calls.unlink(copies[i].path.c_str());
}

}  // namespace

std::tm today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// Only the plain name of the day is looked for, so the first write of a day makes the copy and
// later ones return here without touching the directory.
std::optional<std::filesystem::path> keepDayCopy(const std::filesystem::path& books, const RecordLayout& layout,
                                                 std::span<const std::uint8_t> bytes, const std::tm& day,
                                                 const SaveCalls& calls) {
  if (bytes.empty()) return std::nullopt;
  const std::filesystem::path copy = historyOf(books) / dayCopyName(layout, day);
  std::error_code error;
  // symlink_status does not follow a link, so even one that leads nowhere counts as the day's
  // copy.
  if (std::filesystem::exists(std::filesystem::symlink_status(copy, error))) return std::nullopt;
  return keepInHistory(books, layout, bytes, day, calls);
}

std::filesystem::path keepInHistory(const std::filesystem::path& books, const RecordLayout& layout,
                                    std::span<const std::uint8_t> bytes, const std::tm& day, const SaveCalls& calls) {
  makeHistoryDirectory(books, calls);
  // The path comes from writeCopy, since the name may have gained a number. Pruning waits until
  // the new copy is written, so it counts among those kept.
  const std::filesystem::path copy = writeCopy(bytes, historyOf(books) / dayCopyName(layout, day), calls);
  pruneDayCopies(books, layout, calls);
  return copy;
}

std::filesystem::path moveIntoHistory(const std::filesystem::path& books, const std::filesystem::path& file,
                                      const SaveCalls& calls) {
  makeHistoryDirectory(books, calls);
  const std::filesystem::path name = file.filename();
  std::error_code error;
  // The names tried for a.REC are a.REC, a-2.REC and so on up to a-1000.REC.
  for (int n = 1; n <= 1000; ++n) {
    std::filesystem::path to = historyOf(books) / name;
    if (n > 1) to.replace_filename(name.stem().string() + "-" + std::to_string(n) + name.extension().string());
    // A rename replaces a file that has the target name, so a taken name must be passed over
    // first.
    if (std::filesystem::exists(std::filesystem::symlink_status(to, error))) continue;
    if (calls.rename(file.c_str(), to.c_str()) != 0)
      failWithErrno(name.string(), "cannot be moved into " + std::string(kHistoryDirectory) + "/", errno);
    if (int e = syncDirectoryOf(calls, to); e != 0) failWithErrno(name.string(), "moved, but not flushed to disk", e);
    return to;
  }
  // Reached only when all the names are taken; no call has failed, so EEXIST is given in place of
  // errno.
  failWithErrno(name.string(), "cannot be moved into " + std::string(kHistoryDirectory) + "/", EEXIST);
}

}  // namespace hb
