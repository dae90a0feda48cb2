#include "commands/exported_row.h"

#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>

#include "commands/byte_words.h"
#include "commands/exported_cells.h"
#include "commands/ledger_csv.h"
#include "commands/money.h"
#include "records/month_name.h"

namespace hb {
namespace {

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

  // The year as export writes it (isPlainYearForm), passed with the comma
  // after it; 0 for any other cell.
  int year() {
    const std::uint64_t word = wordFrom(at_);
    const int count = leadingDigits(word);
    if (!isPlainYearForm(static_cast<std::size_t>(count), *at_) || at_[count] != ',') return 0;
    at_ += count + 1;
    return static_cast<int>(valueOfDigits(word, count));
  }

  // A word of up to 15 bytes up to the comma after it, with no blank,
  // quote or control in it (lowBytesOf), passed with it; none for any
  // other cell.
  std::optional<std::string_view> word() {
    std::uint64_t low = lowBytesOf(wordFrom(at_));
    std::size_t length = 0;
    if (low == 0) {
      low = lowBytesOf(wordFrom(at_ + 8));
      length = 8;
    }
    if (low == 0) return std::nullopt;
    length += static_cast<std::size_t>(std::countr_zero(low)) / 8;
    if (at_[length] != ',') return std::nullopt;
    const std::string_view cell(at_, length);
    at_ += length + 1;
    return cell;
  }

  // An amount's cents as export writes them into cents, passed with the
  // comma after them; false for any other cell.
  bool amount(Cents& cents) {
    const LeadingMoney money = leadingMoney(at_);
    if (money.length == 0 || at_[money.length] != ',') return false;
    at_ += money.length + 1;
    cents = money.cents;
    return true;
  }
  // The total's cents and the line end after them: the row's length, 0 for
  // any other cell.
  std::size_t total(Cents& cents) const {
    const LeadingMoney money = leadingMoney(at_);
    if (money.length == 0) return 0;
    const char* end = at_ + money.length;
    end += *end == '\r';
    if (*end != '\n') return 0;
    cents = money.cents;
    return static_cast<std::size_t>(end + 1 - row_);
  }

 private:
  const char* const row_;
  const char* at_;
};

// A byte of the printable ASCII a month word is written as it is in: the
// cell has none at or below the comma (RowCells::word), and none above the
// tilde or a backslash either.
[[gnu::always_inline]] inline bool noOtherBytes(std::uint64_t word, std::uint64_t inCell) {
  const auto hasZeroByte = [](std::uint64_t w) { return ((w - kEachByte) & ~w & kHighBits) != 0; };
  return (word & kHighBits) == 0 && !hasZeroByte((word ^ (0x7F * kEachByte)) | ~inCell) &&
         !hasZeroByte((word ^ ('\\' * kEachByte)) | ~inCell);
}

// The usual month cell as isExportedMonth tells it first, a word at a
// time: the cell a word of printable ASCII, the front of the record's month
// field, blanks after it in the field.
bool isMonthAsStored(std::string_view cell, const RecordView& record, const RecordLayout& layout) {
  static_assert(MonthName::kLength == 9);
  const std::size_t length = cell.size();
  if (layout.month.width != MonthName::kLength || length == 0 || length > MonthName::kLength) return false;
  const char* const field = reinterpret_cast<const char*>(record.bytes().data()) + layout.month.offset;
  const std::uint64_t inCell = length >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * length)) - 1;
  const std::uint64_t word = wordFrom(cell.data()) & inCell, fieldWord = wordFrom(field);
  const std::uint64_t ninth = length == 9 ? wordFrom(cell.data() + 1) >> 56 : ' ';
  return word == (fieldWord & inCell) && (fieldWord | inCell) == ((' ' * kEachByte) | inCell) &&
         static_cast<unsigned char>(field[8]) == ninth && noOtherBytes(word, inCell) &&
         noOtherBytes(ninth, 0xFF);
}

}  // namespace

std::size_t exportedRowRoom(const RecordLayout& layout) { return (layout.amounts.size() + 5) * 16; }

ExportedRow readExportedRow(std::string_view text, const Ledger& ledger, MonthEntry& entry) {
  static_assert(kRecordColumn == 0 && kYearColumn == 1 && kMonthColumn == 2 && kFirstAmountColumn == 3);
  static_assert(kMoneyWindow == 16);
  const RecordLayout& layout = ledger.kind.layout;
  if (text.size() < exportedRowRoom(layout)) return {};
  RowCells cells(text.data());
  const int n = cells.record();
  if (n == 0 || n > ledger.snapshot.records()) return {};
  const RecordView record = ledger.snapshot.record(static_cast<RecordNumber>(n));
  const int year = cells.year();
  if (year == 0 || year != record.year()) return {};
  const std::optional<std::string_view> month = cells.word();
  if (!month || !isMonthAsStored(*month, record, layout)) return {};
  const std::size_t amounts = layout.amounts.size();
  if (entry.amounts.size() != amounts) entry.amounts.resize(amounts);
  Cents cents = 0;
  for (std::size_t k = 0; k < amounts; ++k) {
    const double stored = record.amount(k);
    if (!cells.amount(cents) || !keepsMoney(cents, stored)) return {};
    entry.amounts[k] = static_cast<float>(stored);
  }
  const std::size_t length = cells.total(cents);
  if (length == 0) return {};
  const std::optional<float> total = keptTotalMoney(cents, record.total(), monthTotal(layout, entry.amounts));
  if (!total) return {};
  entry.year = static_cast<float>(year);
  entry.month = record.month();
  entry.total = *total;
  return ExportedRow{static_cast<RecordNumber>(n), length};
}

}  // namespace hb
