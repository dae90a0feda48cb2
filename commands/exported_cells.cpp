#include "commands/exported_cells.h"

#include <algorithm>
#include <cctype>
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

// The stored amount, when its cell is the export's text of its cents, the
// usual case, told at once: a value within half a cent of cents below the
// largest amount is money.
std::optional<float> keptCents(std::string_view cell, double stored) {
  const std::optional<Cents> cents = moneyCents(cell);
  if (!cents || !(std::fabs(stored * 100 - static_cast<double>(*cents)) < 0.49)) return std::nullopt;
  return asSingle(stored);
}

// A whole year of up to seven digits is written in its digits, as the plain
// number form shows it.
bool isExportedYear(std::string_view cell, double stored) {
  if (stored != std::trunc(stored) || std::fabs(stored) >= 1e7) {
    std::string text;
    appendYear(text, stored);
    return cell == text;
  }
  const bool negative = cell.starts_with('-');
  const std::string_view digits = negative ? cell.substr(1) : cell;
  if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits.front())) ||
      (digits.front() == '0' && digits.size() > 1))
    return false;
  // More digits, with no zero first, are more than the year stored.
  if (digits.size() > 7) return false;
  int year = 0;
  for (const char c : digits) {
    const auto digit = static_cast<unsigned char>(c) - '0';
    if (digit < 0 || digit > 9) return false;
    year = year * 10 + digit;
  }
  return (negative ? -year : year) == stored && !(negative && year == 0);
}

bool isExportedMonth(std::string_view cell, const MonthName& month) {
  const std::string_view word = month.word();
  const bool plain =
      std::all_of(word.begin(), word.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '\\'; });
  return plain ? cell == word : cell == monthText(month);
}

bool isInexact(double typed, float single) {
  const auto typedCents = centsOf(typed), singleCents = centsOf(single);
  if (typedCents && singleCents) return typedCents != singleCents;
  return typed != static_cast<double>(single);
}

}  // namespace hb
