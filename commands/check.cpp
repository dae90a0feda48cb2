#include "commands/check.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "commands/escape.h"
#include "commands/record_verdict.h"
#include "commands/wording.h"
#include "commands/targets.h"
#include "records/rollback_journal.h"
#include "records/targets_file.h"

namespace hb::commands {
namespace {

// Records past 10000 and a torn end, from the file's length alone.
void checkLength(const Ledger& ledger, std::vector<Finding>& findings) {
  const LedgerSnapshot& s = ledger.snapshot;
  const std::uint64_t whole = s.wholeRecords();
  const std::uint64_t most = kMaxRecords;
  if (whole > most) {
    findings.push_back({recordName(ledger.fileName(), most + 1),
                        "past record 10000, with " + std::to_string(whole - most - 1) +
                            " more after it: the program never reads them"});
  }
  if (s.torn()) {
    const std::uint64_t wholeBytes = whole * s.layout().length;
    findings.push_back({recordName(ledger.fileName(), whole + 1), "torn: the file is " + std::to_string(s.fileLength()) +
                                       " bytes, not a whole number of " + std::to_string(s.layout().length) +
                                       "-byte records; the whole records end at byte " + std::to_string(wholeBytes)});
  }
}

// A save cut off in its write, which the records are read as settled.
void checkUnfinishedWrite(const Ledger& ledger, std::vector<Finding>& findings) {
  const auto& write = ledger.snapshot.unfinishedWrite();
  if (!write) return;
  const std::string journal = std::filesystem::path(ledger.fileName()).replace_extension(".JNL").string();
  if (write->notThisFile) {
    findings.push_back({"", journal + " was not written for this " + std::string(ledger.fileName()) +
                               " (a file copied back or made by hand, or a journal from elsewhere): read as it is, and " +
                               journal + " is never applied; homebooks sets it aside when it next opens the file"});
    return;
  }
  const std::string settled = write->waits ? "; " + journal + " waits for a writable file"
                                            : ", as homebooks settles it from " + journal + " when it next opens the file";
  findings.push_back({recordName(ledger.fileName(), write->record), std::string("a save was cut off in its write: read ") +
                                         (write->undone ? "as it was before it" : "with all it wrote") + settled});
}

}  // namespace

void checkLeftovers(const std::filesystem::path& books, const Ledger& ledger, std::vector<Finding>& findings) {
  const std::string importPrefix = std::string(ledger.fileName()) + ".import-";
  const std::string journal = std::filesystem::path(ledger.fileName()).replace_extension(".JNL").string();
  const std::string asidePrefix = setAsidePrefix(journal);
  std::error_code error;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(books, error)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (name.starts_with(importPrefix))
      findings.push_back({"", printable(name) + ": left by an import that was cut off; homebooks never reads it, it can be deleted"});
    else if (name.starts_with(asidePrefix))
      findings.push_back({"", printable(name) + ": a journal set aside, written for another " + std::string(ledger.fileName()) +
                                 "; homebooks never applies it, it can be deleted"});
  }
}

std::vector<Finding> checkLedger(const Ledger& ledger, double latestYear) {
  std::vector<Finding> findings;
  checkUnfinishedWrite(ledger, findings);
  RecordJudge judge(ledger, latestYear);
  // Used records follow each other from record 1 until the first free slot.
  RecordNumber next = 1, firstFree = 0;
  forEachUsedRecord(ledger, [&](RecordNumber n, const RecordView& r) {
    if (firstFree == 0 && n != next) firstFree = next;
    next = static_cast<RecordNumber>(n + 1);
    for (RecordFinding& f : judge.judge(n, r)) findings.push_back({recordName(ledger.fileName(), n), std::move(f.what)});
    if (firstFree != 0)
      findings.push_back({recordName(ledger.fileName(), n), "in use after the free slot at record " + std::to_string(firstFree) +
                                 ": the look-up never reaches it"});
  });
  checkLength(ledger, findings);
  return findings;
}

std::optional<TargetsChecked> checkTargets(const std::filesystem::path& books) {
  const std::optional<Targets> targets = readTargets(books);
  const std::string fresh = std::string(kTargetsFileName) + ".new";
  std::error_code error;
  const bool left = std::filesystem::exists(books / fresh, error);
  if (!targets && !left) return std::nullopt;
  TargetsChecked checked;
  if (targets) {
    checked.targets = targets->targets.size();
    for (const BadTargetRow& bad : targets->bad)
      checked.findings.push_back({std::string(kTargetsFileName) + " line " + std::to_string(bad.line), bad.what});
  }
  if (left)
    checked.findings.push_back({"", fresh + ": left by a change of the targets that was cut off; homebooks never reads it, it can be deleted"});
  return checked;
}

std::string findingsText(const std::vector<const Ledger*>& ledgers, const std::vector<std::vector<Finding>>& findings,
                         const std::optional<TargetsChecked>& targets) {
  std::string out;
  std::size_t count = 0;
  std::vector<std::string> checked;
  auto add = [&](const std::vector<Finding>& found) {
    for (const Finding& f : found) out += (f.record.empty() ? f.what : f.record + ": " + f.what) + "\n";
    count += found.size();
  };
  for (std::size_t i = 0; i < ledgers.size(); ++i) {
    add(findings[i]);
    const LedgerSnapshot& s = ledgers[i]->snapshot;
    checked.push_back(std::string(ledgers[i]->fileName()) + " (" +
                      (s.missing() ? std::string("no file") : counted(s.wholeRecords(), "record")) + ")");
  }
  if (targets) {
    add(targets->findings);
    checked.push_back(std::string(kTargetsFileName) + " (" + counted(targets->targets, "target") + ")");
  }
  std::string files;
  for (std::size_t i = 0; i < checked.size(); ++i)
    files += (i == 0 ? "" : i + 1 == checked.size() ? " and " : ", ") + checked[i];
  if (count == 0) return out + "nothing found in " + files + "\n";
  return out + counted(count, "finding") + " in " + files + "\n";
}

}  // namespace hb::commands
