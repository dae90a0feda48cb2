/*
 * Looks at the books as a folder that a sync engine shares, and adds to the same findings as the
 * rest of check. Conflict copies are sought for one ledger at a time; the ignore file is read once
 * for the whole folder, its lines compared as text with the list that syncIgnoreLines also hands
 * out.
 */
#include "commands/check_sync.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include "commands/conflict_copies.h"
#include "commands/escape.h"
#include "records/targets_file.h"

namespace hb {
namespace {

// In Syncthing's patterns the leading slash ties history to the top of the folder; the lines
// without one match at any depth.
constexpr std::string_view kIgnoreLines[] = {"*.JNL", "*.JNL.not-this-file-*", "*.REC.import-*", kTargetsNewFileName,
                                             "/history"};

// A line as Syncthing reads it, without the prefixes that only change how
// it matches (deletable, case-insensitive).
std::string patternOf(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  // Goes round until neither prefix is left, so they come off in either order: "(?i)(?d)*.JNL"
  // loses both and ends as "*.JNL".
  for (bool prefixed = true; prefixed;) {
    prefixed = false;
    for (std::string_view prefix : {"(?d)", "(?i)"})
      if (line.starts_with(prefix)) {
        line.erase(0, prefix.size());
        prefixed = true;
      }
  }
  return line;
}

}  // namespace

std::span<const std::string_view> syncIgnoreLines() { return kIgnoreLines; }

void checkConflictCopies(const std::filesystem::path& books, const Ledger& ledger, FindingLines& findings) {
  for (const std::filesystem::path& copy : conflictCopiesIn(books)) {
    // Compared by address, not by name, so conflictCopyOf has to point at the very kind the ledger
    // refers to. A copy of the other ledger is passed over here and found in that ledger's own
    // call.
    if (conflictCopyOf(copy.filename().string()) != &ledger.kind) continue;
    findings.add(printable(copy.filename().string()) + ": a conflict copy of " + std::string(ledger.fileName()) +
                 " made by a sync engine, whose months the books do not read: homebooks merge takes them");
  }
}

void checkSyncIgnores(const std::filesystem::path& books, FindingLines& findings) {
  std::error_code error;
  if (!std::filesystem::exists(books / ".stfolder", error)) return;
  std::set<std::string> patterns;
  // Where there is no .stignore the stream reads nothing, the set stays empty, and the finding
  // lists all the lines as lacking.
  std::ifstream in(books / ".stignore");
  for (std::string line; std::getline(in, line);) patterns.insert(patternOf(line));
  std::string lacking;
  // Only a line's text counts, not its place: comments and further patterns in .stignore do no
  // harm. The lacking ones are gathered into a single finding.
  for (std::string_view line : kIgnoreLines)
    if (patterns.count(std::string(line)) == 0) lacking += (lacking.empty() ? "" : ", ") + std::string(line);
  if (lacking.empty()) return;
  findings.add(".stignore of this Syncthing folder lacks " + lacking +
               ": homebooks' passing files would travel to the other devices (the README gives the lines)");
}

}  // namespace hb
