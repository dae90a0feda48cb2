#include "commands/month_merge.h"

#include "console/service_failure.h"

namespace hb {
namespace {

using Record = std::vector<std::uint8_t>;

Record bytesOf(const Ledger& ledger, RecordNumber n) {
  const auto bytes = ledger.snapshot.record(n).bytes();
  return {bytes.begin(), bytes.end()};
}

bool isFree(const Record& r, const RecordLayout& layout) { return !r.empty() && numberIn(r, layout.year) == 0; }

// The records of this side, in record order, with months added and
// replaced in place; a removed record is left empty until the end.
class MergedRecords {
 public:
  explicit MergedRecords(const Ledger& mine) : layout_(mine.kind.layout) {
    for (RecordNumber n = 1; n <= mine.snapshot.records(); ++n) records_.push_back(bytesOf(mine, n));
  }
  // Into the first free slot, or after the last record.
  void add(Record r) {
    for (Record& slot : records_)
      if (isFree(slot, layout_)) {
        slot = std::move(r);
        return;
      }
    records_.push_back(std::move(r));
  }
  // The month's records of this side become theirs: the first in place of
  // the first, the rest of this side's removed, the rest of theirs added.
  void replace(const std::vector<RecordNumber>& mine, const Ledger& there, const std::vector<RecordNumber>& theirs) {
    for (std::size_t i = 0; i < mine.size(); ++i) records_[mine[i] - 1] = i < theirs.size() ? bytesOf(there, theirs[i]) : Record{};
    for (std::size_t i = mine.size(); i < theirs.size(); ++i) add(bytesOf(there, theirs[i]));
  }
  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> out;
    std::size_t kept = 0;
    for (const Record& r : records_) {
      out.insert(out.end(), r.begin(), r.end());
      kept += r.empty() ? 0 : 1;
    }
    if (kept > static_cast<std::size_t>(kMaxRecords))
      throw ServiceFailure(std::string(layout_.fileName) + ": the merged ledger would pass record 10000; nothing was merged");
    return out;
  }

 private:
  const RecordLayout& layout_;
  std::vector<Record> records_;
};

}  // namespace

MergePlan planMerge(const LedgerComparison& c, Prefer prefer) {
  MergePlan plan;
  const Ledger& there = c.there->ledger;
  MergedRecords merged(*c.here);
  for (const MonthDifference& d : c.differences) {
    if (d.where == Where::OnlyHere) continue;
    if (recordedTwice(d)) {
      plan.twice.push_back(d.key);
      if (prefer != Prefer::Theirs) continue;
      merged.replace(d.here, there, d.there);
      (d.here.empty() ? plan.taken : plan.replaced).push_back(d.key);
    } else if (d.where == Where::OnlyThere) {
      merged.add(bytesOf(there, d.there.front()));
      plan.taken.push_back(d.key);
    } else {
      plan.conflicts.push_back(d.key);
      if (prefer != Prefer::Theirs) continue;
      merged.replace(d.here, there, d.there);
      plan.replaced.push_back(d.key);
    }
  }
  plan.passedOver = monthlessRecords(there);
  plan.changes = !plan.taken.empty() || !plan.replaced.empty();
  if (plan.changes) plan.bytes = merged.bytes();
  return plan;
}

}  // namespace hb
