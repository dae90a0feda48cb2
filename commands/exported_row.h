// The usual row of an import, exactly as the export wrote it for a record
// in use, read straight from its line in one pass: no fields split out,
// nothing allocated. Nearly every row of an import is one, so this is what
// an import costs. Such a row keeps every value of its record, as the
// general reading (RowReader) keeps each cell left as exported, and has
// nothing to say; any other row is left to that reading, which words what
// became of it.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>

#include "commands/byte_words.h"
#include "commands/exported_cells.h"
#include "commands/ledger_csv.h"
#include "commands/money.h"
#include "records/ledger_file.h"
#include "records/ledger_snapshot.h"
#include "records/month_name.h"

namespace hb {

// The bytes readExportedRow may look at from a row's front: 16 for each
// cell, the most one takes as exported, its comma with it, and 16 more, as
// it reads 16 bytes at a time. A row that takes more is not one it reads.
constexpr std::size_t exportedRowRoom(const RecordLayout& layout) { return (layout.amounts.size() + 5) * 16; }
static_assert(kMoneyWindow == 16);

struct ExportedRow {
  RecordNumber record = 0;
  std::size_t length = 0;  // its bytes and its line end's, LF or CRLF; 0 for none
};

// The year cell of the usual row read last, which the next most often
// repeats: its year, its bytes before the comma and which they are. None
// at first: NaN equals no year.
struct ExportedYear {
  double year = std::numeric_limits<double>::quiet_NaN();
  std::uint64_t cell = 0;
  std::uint64_t inCell = 0;
  std::size_t digits = 0;
};

namespace exported_row {

constexpr std::uint64_t kBlanks = ' ' * kEachByte;

// Whether each byte of the word is of the printable ASCII a month word is
// written as it is in: none above the tilde, no backslash. (A cell has none
// at or below the comma: RowCells::month.)
[[gnu::always_inline]] inline bool isPlainWordByte(std::uint64_t word) {
  const std::uint64_t aboveTilde = (((word & ~kHighBits) + kEachByte) | word) & kHighBits;
  const std::uint64_t notBackslash = word ^ ('\\' * kEachByte);
  const std::uint64_t backslash = (notBackslash - kEachByte) & ~notBackslash & kHighBits;
  return (aboveTilde | backslash) == 0;
}

// A row read from the front, cell after cell, a word at a time, in the
// bytes held for it (exportedRowRoom). A cell's comma is passed with it.
class RowCells {
 public:
  explicit RowCells(const char* row) : row_(row), at_(row) {}

  // The record number as export writes it, its digits with no zero
  // first; 0 for any other cell.
  int record() {
    const std::uint64_t word = wordFrom(at_);
    const int count = leadingDigits(word);
    if (count == 0 || count > 5 || *at_ == '0' || at_[count] != ',') return 0;
    at_ += count + 1;
    return static_cast<int>(valueOfDigits(word, count));
  }

  // The year as export writes it for the stored year (isPlainYearForm),
  // passed with the comma after it; false for any other cell. Most rows
  // repeat the year of the row before, whose cell's bytes are in last: the
  // same bytes up to the comma are the same year, told without reading
  // its digits again.
  [[gnu::always_inline]] bool year(double stored, ExportedYear& last) {
    const std::uint64_t word = wordFrom(at_);
    if (stored == last.year && (word & last.inCell) == last.cell && at_[last.digits] == ',') {
      at_ += last.digits + 1;
      return true;
    }
    const int count = leadingDigits(word);
    if (!isPlainYearForm(static_cast<std::size_t>(count), *at_) || at_[count] != ',') return false;
    if (static_cast<double>(valueOfDigits(word, count)) != stored) return false;
    const std::uint64_t inCell = (std::uint64_t{1} << (8 * count)) - 1;
    last = {stored, word & inCell, inCell, static_cast<std::size_t>(count)};
    at_ += count + 1;
    return true;
  }

  // The month cell as isExportedMonth tells it first, the nine bytes of
  // the record's month field at field: a word of printable ASCII, the
  // front of the field with blanks after it, passed with the comma after
  // it; false for any other cell. The cell ends at its first byte at or
  // below the comma (lowBytesOf), which must be the comma.
  [[gnu::always_inline]] bool month(const char* field) {
    static_assert(MonthName::kLength == 9);
    const std::uint64_t word = wordFrom(at_);
    std::uint64_t front = word;  // the field's first eight bytes, as the cell has them
    char ninth = ' ';            // and its ninth
    std::size_t length = 0;
    if (const std::uint64_t low = lowBytesOf(word); low != 0) {
      length = static_cast<std::size_t>(std::countr_zero(low)) / 8;
      const std::uint64_t inCell = (std::uint64_t{1} << (8 * length)) - 1;
      front = (word & inCell) | (kBlanks & ~inCell);
    } else if (at_[8] == ',') {
      length = 8;
    } else {
      length = 9;
      ninth = at_[8];
      const auto byte = static_cast<unsigned char>(ninth);
      if (byte <= ',' || !isPlainWordByte(byte)) return false;
    }
    if (length == 0 || at_[length] != ',' || wordFrom(field) != front || field[8] != ninth ||
        !isPlainWordByte(front))
      return false;
    at_ += length + 1;
    return true;
  }

  // An amount as export writes it for the stored value, the usual case
  // that keepsMoney tells, passed with the comma after it; false for any
  // other cell. The value kept is the stored one, which is a single.
  [[gnu::always_inline]] bool amount(double stored, float& kept) {
    const LeadingMoney money = leadingMoney(at_);
    if (money.length == 0 || at_[money.length] != ',' || !keepsMoney(money.cents, stored)) return false;
    at_ += money.length + 1;
    kept = static_cast<float>(stored);
    return true;
  }
  // The total as export writes it for the stored total, which is kept
  // (keptTotalMoney), and the line end after it: the row's length, 0 for
  // any other cell.
  [[gnu::always_inline]] std::size_t total(double stored, float workedOut) const {
    const LeadingMoney money = leadingMoney(at_);
    if (money.length == 0) return 0;
    const char* end = at_ + money.length;
    end += *end == '\r';
    if (*end != '\n' || !keptTotalMoney(money.cents, stored, workedOut)) return 0;
    return static_cast<std::size_t>(end + 1 - row_);
  }

 private:
  const char* const row_;
  const char* at_;
};

}  // namespace exported_row

// The row at the front of text (which holds at least exportedRowRoom bytes)
// when it is the row of a record in use as exported: plain cells, record
// and year in their digits, the month word as stored, each amount and the
// total the cents of the stored value. None for any other row. Such a row
// keeps every value of its record (keptMonth). Its cells are read against
// the record's fields where the layout, known when compiled, puts them:
// no loop over the layout's fields, and inline in the import's loop.
template <const RecordLayout& Layout>
ExportedRow readExportedRow(const char* text, const LedgerSnapshot& snapshot, ExportedYear& lastYear) {
  static_assert(kRecordColumn == 0 && kYearColumn == 1 && kMonthColumn == 2 && kFirstAmountColumn == 3);
  exported_row::RowCells cells(text);
  const int n = cells.record();
  if (n == 0 || n > snapshot.records()) return {};
  const RecordView record = snapshot.record(static_cast<RecordNumber>(n));
  const std::span<const std::uint8_t> bytes = record.bytes();
  if (!cells.year(numberIn(bytes, Layout.year), lastYear)) return {};
  if (!cells.month(reinterpret_cast<const char*>(bytes.data()) + Layout.month.offset)) return {};
  std::array<float, Layout.amounts.size()> amounts;
  const bool kept = [&]<std::size_t... K>(std::index_sequence<K...>) {
    return (cells.amount(numberIn(bytes, Layout.amounts[K]), amounts[K]) && ...);
  }(std::make_index_sequence<Layout.amounts.size()>{});
  if (!kept) return {};
  const std::size_t length = cells.total(numberIn(bytes, Layout.total), monthTotal(Layout, amounts));
  if (length == 0) return {};
  return ExportedRow{static_cast<RecordNumber>(n), length};
}

// The values a row read by readExportedRow keeps: its record's, each of
// which it has found a single.
void keptMonth(const RecordView& record, MonthEntry& entry);

}  // namespace hb
