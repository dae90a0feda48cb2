/*
 * Turns what a ledger's snapshot, its records and the files beside it show into findings, each
 * written out at once and counted on the way. For one ledger a cut-off save comes first, then the
 * used records in order, then what the file's length tells. Of a finding only the count is kept,
 * which the closing line and the exit status need. Nothing is mended or removed here: a leftover
 * is named for the user to delete.
 */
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

namespace hb {
namespace {

// Records past 10000 and a torn end, from the file's length alone.
void checkLength(const Ledger& ledger, FindingLines& findings) {
  const LedgerSnapshot& s = ledger.snapshot;
  const std::uint64_t whole = s.wholeRecords();
  const std::uint64_t most = kMaxRecords;
  // Against a limit of 10000, a file of 10003 whole records gives one finding, at record 10001,
  // with 2 more after it. The test also keeps the unsigned subtraction from wrapping below zero.
  if (whole > most) {
    findings.add(ledger.fileName(), most + 1,
                 "past record 10000, with " + std::to_string(whole - most - 1) + " more after it: the program never reads them");
  }
  if (s.torn()) {
    // The torn end goes by the number its record would have had: 250 bytes of 100-byte records
    // hold 2 whole ones, which end at byte 200, and the finding names record 3.
    const std::uint64_t wholeBytes = whole * s.layout().length;
    findings.add(ledger.fileName(), whole + 1,
                 "torn: the file is " + std::to_string(s.fileLength()) + " bytes, not a whole number of " +
                     std::to_string(s.layout().length) + "-byte records; the whole records end at byte " +
                     std::to_string(wholeBytes));
  }
}

// A save cut off in its write, which the records are read as settled.
void checkUnfinishedWrite(const Ledger& ledger, FindingLines& findings) {
  const auto& write = ledger.snapshot.unfinishedWrite();
  if (!write) return;
  const std::string journal = std::filesystem::path(ledger.fileName()).replace_extension(".JNL").string();
  // Told apart first, and done with here: the record number and the undone or finished wording
  // below only make sense for a journal that belongs to this file.
  if (write->notThisFile) {
    findings.add(journal + " was not written for this " + std::string(ledger.fileName()) +
                 " (a file copied back or made by hand, or a journal from elsewhere): read as it is, and " + journal +
                 " is never applied; homebooks sets it aside when it next opens the file");
    return;
  }
  // Both endings go with records already read as settled; they differ only in whether the file
  // itself can be settled at its next opening or must first become writable.
  const std::string settled = write->waits ? "; " + journal + " waits for a writable file"
                                            : ", as homebooks settles it from " + journal + " when it next opens the file";
  findings.add(ledger.fileName(), write->record,
               std::string("a save was cut off in its write: read ") +
                   (write->undone ? "as it was before it" : "with all it wrote") + settled);
}

}  // namespace

void checkLeftovers(const std::filesystem::path& books, const Ledger& ledger, FindingLines& findings) {
  const std::string importPrefix = std::string(ledger.fileName()) + ".import-";
  const std::string journal = std::filesystem::path(ledger.fileName()).replace_extension(".JNL").string();
  const std::string asidePrefix = setAsidePrefix(journal);
  // With an error code given, a directory that cannot be opened yields no names, and so no
  // findings, where the plain constructor would throw.
  std::error_code error;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(books, error)) names.push_back(entry.path().filename().string());
  // A directory is walked in no promised order; sorting gives the same lines in the same order on
  // each run over the same files.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (name.starts_with(importPrefix))
      findings.add(printable(name) + ": left by an import that was cut off; homebooks never reads it, it can be deleted");
    else if (name.starts_with(asidePrefix))
      findings.add(printable(name) + ": a journal set aside, written for another " + std::string(ledger.fileName()) +
                   "; homebooks never applies it, it can be deleted");
  }
}

// Written in place in the output, for the finding nearly every record of
// centuries' books has.
void FindingLines::add(std::string_view fileName, std::uint64_t record, std::string_view what) {
  // The sum is the room the line may take: the file name, the record part, 2 for the colon and
  // blank, the text, and 1 for the line's end. The callback writes into that room and returns
  // where it stopped. Whatever is added to the line must be added to the sum too.
  output_.put(fileName.size() + kRecordNameRoom + 2 + what.size() + 1, [&](char* at) {
    at = putRecordName(at, fileName, record);
    *at++ = ':';
    *at++ = ' ';
    at = std::copy(what.begin(), what.end(), at);
    *at++ = '\n';
    return at;
  });
  ++count_;
}

void FindingLines::add(std::string_view what) {
  output_.write(what);
  output_.write("\n");
  ++count_;
}

void checkLedger(const Ledger& ledger, double latestYear, FindingLines& findings) {
  checkUnfinishedWrite(ledger, findings);
  RecordJudge judge(ledger, latestYear);
  // Used records follow each other from record 1 until the first free slot.
  RecordNumber next = 1;
  std::string afterFree;  // worded once the free slot is found
  forEachUsedRecord(ledger, [&](RecordNumber n, const RecordView& r) {
    // With records 1, 2 and 4 used and 3 free, record 4 arrives while next is 3, and the sentence
    // names record 3. It is worded once and then stays, so record 4 and each used record after it
    // get the same finding, naming the first free slot even when there are others further on.
    if (afterFree.empty() && n != next)
      afterFree = "in use after the free slot at record " + std::to_string(next) + ": the look-up never reaches it";
    next = static_cast<RecordNumber>(n + 1);
    // The judge's findings of a record go before the one about the free slot, so the lines for a
    // record stay together.
    for (const RecordFinding& f : judge.judge(n, r)) findings.add(ledger.fileName(), n, f.what);
    if (!afterFree.empty()) findings.add(ledger.fileName(), n, afterFree);
  });
  checkLength(ledger, findings);
}

std::optional<std::size_t> checkTargets(const std::filesystem::path& books, FindingLines& findings) {
  const std::optional<Targets> targets = readTargets(books);
  const std::string fresh(kTargetsNewFileName);
  std::error_code error;
  const bool left = std::filesystem::exists(books / fresh, error);
  // No value means neither file is there, and the closing line then leaves the targets out. A
  // leftover new file on its own returns 0, so the targets file is still named there.
  if (!targets && !left) return std::nullopt;
  if (targets)
    for (const BadTargetRow& bad : targets->bad)
      findings.add(std::string(kTargetsFileName) + " line " + std::to_string(bad.line) + ": " + bad.what);
  if (left) findings.add(fresh + ": left by a change of the targets that was cut off; homebooks never reads it, it can be deleted");
  return targets ? targets->targets.size() : 0;
}

void writeChecked(const std::vector<const Ledger*>& ledgers, std::optional<std::size_t> targets, std::size_t findings,
                  Output& output) {
  std::vector<std::string> checked;
  for (std::size_t i = 0; i < ledgers.size(); ++i) {
    const LedgerSnapshot& s = ledgers[i]->snapshot;
    checked.push_back(std::string(ledgers[i]->fileName()) + " (" +
                      (s.missing() ? std::string("no file") : counted(s.wholeRecords(), "record")) + ")");
  }
  if (targets) checked.push_back(std::string(kTargetsFileName) + " (" + counted(*targets, "target") + ")");
  std::string files;
  // The first entry gets no joiner, the last gets "and", those between get commas: two read "A and
  // B", three read "A, B and C". Testing for the first before the last keeps a lone entry free of
  // "and".
  for (std::size_t i = 0; i < checked.size(); ++i)
    files += (i == 0 ? "" : i + 1 == checked.size() ? " and " : ", ") + checked[i];
  output.write((findings == 0 ? "nothing found" : counted(findings, "finding")) + " in " + files + "\n");
}

}  // namespace hb
