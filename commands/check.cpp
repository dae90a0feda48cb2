#include "commands/check.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <utility>

#include "commands/escape.h"
#include "commands/money.h"
#include "records/rollback_journal.h"

namespace hb::commands {
namespace {

constexpr double kEarliestYear = 1900;
// The largest difference between a stored total and its amounts' sum that
// is only rounding.
constexpr double kCent = 0.01;

void checkYear(double year, double latestYear, std::vector<std::string>& out) {
  if (std::isnan(year) || year != std::trunc(year))
    out.push_back("year " + yearText(year) + " is not a whole number");
  else if (year < kEarliestYear)
    out.push_back("year " + yearText(year) + " is before " + yearText(kEarliestYear));
  else if (year > latestYear)
    out.push_back("year " + yearText(year) + " is after " + yearText(latestYear));
}

void checkMoney(const Ledger& ledger, const RecordView& r, std::vector<std::string>& out) {
  bool finite = true;
  double sum = 0;
  for (std::size_t k = 0; k < r.amounts(); ++k) {
    if (!std::isfinite(r.amount(k))) {
      out.push_back("amount " + std::to_string(k + 1) + " (" + std::string(ledger.kind.categories[k]) + ") is " +
                    amountText(r.amount(k)) + ", not a finite number");
      finite = false;
    }
    sum += r.amount(k);
  }
  if (!std::isfinite(r.total())) {
    out.push_back("total is " + amountText(r.total()) + ", not a finite number");
  } else if (finite && std::fabs(r.total() - sum) > kCent) {
    out.push_back("total " + amountText(r.total()) + " differs from the sum of its amounts, " + amountText(sum));
  }
}

// The record's own findings, in the order they are listed.
std::vector<std::string> recordFindings(const Ledger& ledger, const RecordView& r, double latestYear) {
  std::vector<std::string> out;
  checkYear(r.year(), latestYear, out);
  if (!monthIndex(r.month())) out.push_back("month \"" + monthText(r.month()) + "\" is no month word");
  checkMoney(ledger, r, out);
  return out;
}

// Records past 10000 and a torn end, from the file's length alone.
void checkLength(const Ledger& ledger, std::vector<Finding>& findings) {
  const LedgerSnapshot& s = ledger.snapshot;
  const std::uint64_t whole = s.wholeRecords();
  if (whole > static_cast<std::uint64_t>(kMaxRecords)) {
    const std::uint64_t past = whole - static_cast<std::uint64_t>(kMaxRecords);
    findings.push_back({static_cast<std::uint64_t>(kMaxRecords) + 1,
                        "past record 10000, with " + std::to_string(past - 1) +
                            " more after it: the program never reads them"});
  }
  if (s.torn()) {
    const std::uint64_t wholeBytes = whole * s.layout().length;
    findings.push_back({whole + 1, "torn: the file is " + std::to_string(s.fileLength()) +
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
    findings.push_back({0, journal + " was not written for this " + std::string(ledger.fileName()) +
                               " (a file copied back or made by hand, or a journal from elsewhere): read as it is, and " +
                               journal + " is never applied; homebooks sets it aside when it next opens the file"});
    return;
  }
  const std::string settled = write->waits ? "; " + journal + " waits for a writable file"
                                            : ", as homebooks settles it from " + journal + " when it next opens the file";
  findings.push_back({write->record, std::string("a save was cut off in its write: read ") +
                                         (write->undone ? "as it was before it" : "with all it wrote") + settled});
}

std::string counted(std::uint64_t n, const std::string& what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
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
      findings.push_back({0, printable(name) + ": left by an import that was cut off; homebooks never reads it, it can be deleted"});
    else if (name.starts_with(asidePrefix))
      findings.push_back({0, printable(name) + ": a journal set aside, written for another " + std::string(ledger.fileName()) +
                                 "; homebooks never applies it, it can be deleted"});
  }
}

std::vector<Finding> checkLedger(const Ledger& ledger, double latestYear) {
  std::vector<Finding> findings;
  checkUnfinishedWrite(ledger, findings);
  std::map<std::pair<double, int>, RecordNumber> firstOfMonth;
  RecordNumber firstFree = 0;
  for (RecordNumber n = 1; n <= ledger.snapshot.records(); ++n) {
    const RecordView r = ledger.snapshot.record(n);
    const auto number = static_cast<std::uint64_t>(n);
    if (r.free()) {
      if (firstFree == 0) firstFree = n;
      continue;
    }
    for (std::string& what : recordFindings(ledger, r, latestYear)) findings.push_back({number, std::move(what)});
    if (auto month = monthIndex(r.month()); month && !std::isnan(r.year())) {
      auto [first, isNew] = firstOfMonth.try_emplace({r.year(), *month}, n);
      if (!isNew)
        findings.push_back({number, monthText(r.month()) + " " + yearText(r.year()) + " is recorded twice: also record " +
                                        std::to_string(first->second)});
    }
    if (firstFree != 0)
      findings.push_back({number, "in use after the free slot at record " + std::to_string(firstFree) +
                                      ": the look-up never reaches it"});
  }
  checkLength(ledger, findings);
  return findings;
}

std::string findingsText(const std::vector<const Ledger*>& ledgers, const std::vector<std::vector<Finding>>& findings) {
  std::string out;
  std::size_t count = 0;
  std::string checked;
  for (std::size_t i = 0; i < ledgers.size(); ++i) {
    for (const Finding& f : findings[i])
      out += (f.record == 0 ? f.what : recordName(*ledgers[i], f.record) + ": " + f.what) + "\n";
    count += findings[i].size();
    const LedgerSnapshot& s = ledgers[i]->snapshot;
    checked += std::string(i > 0 ? " and " : "") + std::string(ledgers[i]->fileName()) + " (" +
               (s.missing() ? std::string("no file") : counted(s.wholeRecords(), "record")) + ")";
  }
  if (count == 0) return out + "nothing found in " + checked + "\n";
  return out + counted(count, "finding") + " in " + checked + "\n";
}

}  // namespace hb::commands
