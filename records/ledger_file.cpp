#include "records/ledger_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "console/service_failure.h"
#include "records/ledger_history.h"
#include "records/ledger_layouts.h"

namespace hb {
namespace {

// Enough records a system call that a pass over a full ledger costs little
// more than one read of the file, few enough to stay in the processor's
// cache and to cost next to nothing when a search ends at the next record.
constexpr std::size_t kChunkBytes = 64 * 1024;

}  // namespace

LedgerFile::LedgerFile(const std::filesystem::path& books, const RecordLayout& layout, LockWait* wait)
    : books_(books), layout_(layout), file_(books / layout.fileName, layout.length, wait), buffer_(layout.length),
      record_(buffer_.bytes()) {}

void LedgerFile::readFromFile(RecordNumber n) {
  const bool inLedger = n >= 1 && n <= kMaxRecords;
  if (inRun_ && inLedger) {
    readChunkFor(n);
    read(n);
    return;
  }
  record_ = buffer_.bytes();
  if (inLedger)
    file_.read(n, buffer_);
  else
    std::fill(buffer_.bytes().begin(), buffer_.bytes().end(), 0);
}

// The chunk runs on from n, or ends at n when the pass is going down the
// ledger, and stays inside records 1 to 10000.
void LedgerFile::readChunkFor(RecordNumber n) {
  holdRecordInBuffer();
  const int perChunk = static_cast<int>(std::max<std::size_t>(1, kChunkBytes / layout_.length));
  const bool goingDown = chunkRecords_ > 0 && n < chunkFirst_;
  const int first = goingDown ? std::max(1, n - perChunk + 1) : n;
  const int last = std::min<int>(kMaxRecords, first + perChunk - 1);
  chunkFirst_ = static_cast<RecordNumber>(first);
  chunkRecords_ = static_cast<RecordNumber>(last - first + 1);
  chunk_.resize(static_cast<std::size_t>(chunkRecords_) * layout_.length);
  file_.readRecords(chunkFirst_, chunk_);
}

// Outside a run, and while the chunk is refilled, the record read last is
// in the buffer, where writes take it from.
void LedgerFile::holdRecordInBuffer() {
  if (record_.data() != buffer_.bytes().data()) std::copy(record_.begin(), record_.end(), buffer_.bytes().begin());
  record_ = buffer_.bytes();
}

void LedgerFile::endRun() {
  holdRecordInBuffer();
  inRun_ = false;
  dropChunk();
}

// A paging key passes thousands of records: the years are read straight
// from the chunk, one record length apart.
RecordNumber LedgerFile::skipOtherYears(RecordNumber n, int step, double year) {
  if (n < 1 || n > kMaxRecords) return n;
  const RecordNumber last = step > 0 ? kMaxRecords : 1;
  for (;;) {
    read(n);
    if (!inRun_ || record_.data() == buffer_.bytes().data()) {
      if (this->year() == year || this->year() == 0 || n == last) return n;
      n = static_cast<RecordNumber>(n + step);
      continue;
    }
    const RecordNumber chunkEnd = step > 0 ? static_cast<RecordNumber>(chunkFirst_ + chunkRecords_ - 1) : chunkFirst_;
    const std::ptrdiff_t stride = step * static_cast<std::ptrdiff_t>(layout_.length);
    const std::uint8_t* at = record_.data() + layout_.year.offset;
    for (;;) {
      const double found = fromEightBytes(std::span<const std::uint8_t, 8>(at, 8));
      if (found == year || found == 0 || n == last) return n;
      if (n == chunkEnd) break;
      n = static_cast<RecordNumber>(n + step);
      at += stride;
    }
    n = static_cast<RecordNumber>(n + step);
  }
}

// Under the lock, as the file stands before the write. A copy that cannot
// be made never costs the save it comes before: the month typed matters
// more than a day's copy.
void LedgerFile::keepDayCopy() {
  file_.refuseUnlessWritable();
  try {
    const std::uint64_t size = file_.size();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size - size % layout_.length));
    file_.readRecords(1, bytes);
    hb::keepDayCopy(books_, layout_, bytes, today());
  } catch (const ServiceFailure&) {
  }
}

void LedgerFile::write(RecordNumber n) {
  holdRecordInBuffer();
  RecordLock lock(file_);
  keepDayCopy();
  file_.write(n, buffer_);
}

bool LedgerFile::rewrite(RecordNumber n, std::span<const std::uint8_t> shown, const MonthEntry& entry) {
  RecordLock lock(file_);
  readFromFile(n);
  if (!std::equal(record_.begin(), record_.end(), shown.begin(), shown.end())) return false;
  keepDayCopy();
  set(entry);
  file_.write(n, buffer_);
  return true;
}

std::optional<RecordNumber> LedgerFile::firstFreeSlot() {
  ReadRun run(*this);
  for (RecordNumber n = 1; n <= kMaxRecords; ++n) {
    read(n);
    if (year() == 0) return n;
  }
  return std::nullopt;
}

std::optional<RecordNumber> LedgerFile::add(const MonthEntry& entry) {
  RecordLock lock(file_);
  auto slot = firstFreeSlot();
  if (!slot) return std::nullopt;
  keepDayCopy();
  set(entry);
  file_.write(*slot, buffer_);
  return slot;
}

void setMonth(RecordBuffer& record, const RecordLayout& layout, const MonthEntry& entry) {
  record.setNumber(layout.year, entry.year);
  record.setText(layout.month, entry.month.text());
  for (std::size_t k = 0; k < layout.amounts.size(); ++k) record.setNumber(layout.amounts[k], entry.amounts[k]);
  record.setNumber(layout.total, entry.total);
}

namespace {

// The blanks set after a field's value; the two after an amount's in one
// compare.
bool blanksFrom(const std::uint8_t* field, std::size_t from, std::size_t width) {
  if (width - from == 2) {
    std::uint16_t two = 0;
    std::memcpy(&two, field + from, 2);
    return two == 0x2020;
  }
  for (std::size_t i = from; i < width; ++i)
    if (field[i] != ' ') return false;
  return true;
}

// A number's eight bytes as setNumber writes them, and blanks after them.
bool holdsNumber(const std::uint8_t* record, Field f, float value) {
  const std::uint8_t* const field = record + f.offset;
  const double stored = fromEightBytes(std::span<const std::uint8_t, 8>(field, 8));
  return std::bit_cast<std::uint64_t>(stored) == std::bit_cast<std::uint64_t>(static_cast<double>(value)) &&
         blanksFrom(field, 8, f.width);
}

// The text as setText copies it in, and blanks after it.
bool holdsText(const std::uint8_t* record, Field f, std::string_view text) {
  const std::uint8_t* const field = record + f.offset;
  const std::size_t copied = std::min(text.size(), f.width);
  return std::memcmp(field, text.data(), copied) == 0 && blanksFrom(field, copied, f.width);
}

}  // namespace

// Every byte of a record lies in one of its fields (ledger_layouts.h), so
// the fields tell the whole record.
bool holdsMonth(std::span<const std::uint8_t> record, const RecordLayout& layout, const MonthEntry& entry) {
  const std::uint8_t* const bytes = record.data();
  if (!holdsNumber(bytes, layout.year, entry.year) || !holdsNumber(bytes, layout.total, entry.total) ||
      !holdsText(bytes, layout.month, entry.month.text()))
    return false;
  const float* amount = entry.amounts.data();
  for (const Field f : layout.amounts)
    if (!holdsNumber(bytes, f, *amount++)) return false;
  return true;
}

// A month field of a MonthName's length holds the month it is read as.
bool isAsSet(std::span<const std::uint8_t> record, const RecordLayout& layout) {
  return withLayoutKnown(layout, [&]<const RecordLayout& Layout>() { return isAsSet<Layout>(record.data()); });
}

void LedgerFile::set(const MonthEntry& entry) {
  holdRecordInBuffer();
  setMonth(buffer_, layout_, entry);
}

}  // namespace hb
