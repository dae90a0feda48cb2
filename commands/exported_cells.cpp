#include "commands/exported_cells.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "commands/money.h"
#include "commands/wording.h"

namespace hb {

std::optional<float> asSingle(double value) {
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
  const auto single = static_cast<float>(value);
  if (static_cast<double>(single) != value) return std::nullopt;
  return single;
}

// Whether a cell holds the text the export wrote for a stored value, told
// from the value the cell gives, without writing the text again. For an
// amount: its value times 100 is rounded as centsOf rounds it, so where it
// lies clear of a half cent from the cell's cents, the distance alone tells.
bool isExportedAmount(std::string_view cell, double stored) {
  const std::optional<Cents> cents = moneyCents(cell);
  if (!cents) return !centsOf(stored) && cell == amountText(stored);
  const double off = std::fabs(stored * 100 - static_cast<double>(*cents));
  if (off < 0.49) return true;
  if (!(off <= 0.51)) return false;
  return centsOf(stored) == cents;
}

// The usual case told as keptCents tells it: then the stored total's cents
// are the cell's, and only a total worked out that lies near a half cent
// needs centsOf.
std::optional<float> keptTotal(std::string_view cell, double stored, float workedOut) {
  if (const std::optional<Cents> cents = moneyCents(cell); cents && exportedNear(stored, *cents))
    return keptTotalMoney(*cents, stored, workedOut);
  if (!isExportedAmount(cell, stored)) return std::nullopt;
  const std::optional<float> total = asSingle(stored);
  if (!total) return std::nullopt;
  const std::optional<Cents> cents = centsOf(*total);
  if (!cents || cents != centsOf(workedOut)) return std::nullopt;
  return total;
}

namespace {

// The value of a whole number in the plain number form: an optional minus,
// one to seven digits with no zero first, not "-0"; none for any other text.
std::optional<int> plainWhole(std::string_view cell) {
  const bool negative = cell.starts_with('-');
  const std::string_view digits = negative ? cell.substr(1) : cell;
  // More digits, with no zero first, are more than a year below 10^7.
  if (digits.empty() || digits.size() > 7 || (digits.front() == '0' && (digits.size() > 1 || negative)))
    return std::nullopt;
  int whole = 0;
  for (const char c : digits) {
    const auto digit = static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
    if (digit > 9) return std::nullopt;
    whole = whole * 10 + static_cast<int>(digit);
  }
  return negative ? -whole : whole;
}

}  // namespace

// A whole year of up to seven digits is written in its digits, as the plain
// number form shows it: the cell's digits read back as the year stored
// tell it at once.
bool isExportedYear(std::string_view cell, double stored) {
  const std::optional<int> whole = plainWhole(cell);
  if (whole && *whole == stored) return true;
  if (stored != std::trunc(stored) || std::fabs(stored) >= 1e7) {
    std::string text;
    appendYear(text, stored);
    return cell == text;
  }
  return false;
}

namespace {

bool isPlain(char c) { return c >= 0x20 && c < 0x7F && c != '\\'; }

// The usual cell told at once: a word of printable ASCII, the front of the
// field, with blanks after it. (An import's usual row tells it a word at a
// time: isMonthAsStored.)
bool isPlainWordOf(std::string_view cell, std::string_view field) {
  if (cell.empty() || cell.size() > field.size() || cell.back() == ' ') return false;
  for (std::size_t i = 0; i < cell.size(); ++i)
    if (cell[i] != field[i] || !isPlain(cell[i])) return false;
  for (std::size_t i = cell.size(); i < field.size(); ++i)
    if (field[i] != ' ') return false;
  return true;
}

}  // namespace

// A word of printable ASCII is written as it is; any other is escaped.
bool isExportedMonth(std::string_view cell, const MonthName& month) {
  if (isPlainWordOf(cell, month.text())) return true;
  const std::string_view word = month.word();
  const bool plain =
      std::all_of(word.begin(), word.end(), isPlain);
  return plain ? cell == word : cell == monthText(month);
}

bool isInexact(double typed, float single) {
  const auto typedCents = centsOf(typed), singleCents = centsOf(single);
  if (typedCents && singleCents) return typedCents != singleCents;
  return typed != static_cast<double>(single);
}

}  // namespace hb
