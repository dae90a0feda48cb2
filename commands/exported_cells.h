// An imported CSV's cells told against the stored values they were
// exported from, by the values the cells give and without writing the
// export's text again, so that an unchanged export imports as the ledger
// it came from; and what a single keeps of a value typed anew.
#pragma once

#include <cmath>
#include <optional>
#include <string_view>

#include "commands/money.h"
#include "records/month_name.h"

namespace hb {

// A value the screens could have stored: a finite single, widened.
std::optional<float> asSingle(double value);

// Whether a cell holds the text the export wrote for a stored amount.
bool isExportedAmount(std::string_view cell, double stored);

// Whether the value times 100 lies within 0.49 of cents, so that centsOf
// rounds it to them; near cents that moneyCents gives, a value is finite
// and below the largest amount.
inline bool exportedNear(double value, Cents cents) {
  return std::fabs(value * 100 - static_cast<double>(cents)) < 0.49;
}

// Whether the stored amount is kept for a cell whose cents (moneyCents)
// are those the export wrote for it, the usual case, told at once: near
// them, and a single (asSingle of a value known to be finite and below the
// largest amount). Inline: an import tells every amount of every month by
// it.
inline bool keepsMoney(Cents cents, double stored) {
  return exportedNear(stored, cents) && static_cast<double>(static_cast<float>(stored)) == stored;
}

// The stored amount so kept.
inline std::optional<float> keptMoney(Cents cents, double stored) {
  if (!keepsMoney(cents, stored)) return std::nullopt;
  return static_cast<float>(stored);
}

inline std::optional<float> keptCents(std::string_view cell, double stored) {
  const std::optional<Cents> cents = moneyCents(cell);
  if (!cents) return std::nullopt;
  return keptMoney(*cents, stored);
}

// The stored total, when its cell is as exported (isExportedAmount) and it
// has the cents of the total the amounts are worked out to: a total
// another program added up in another order comes back as it was.
std::optional<float> keptTotal(std::string_view cell, double stored, float workedOut);
// The usual case of it, told from the cell's cents as keptMoney tells an
// amount; none leaves the cell to keptTotal.
[[gnu::always_inline]] inline std::optional<float> keptTotalMoney(Cents cents, double stored, float workedOut) {
  const std::optional<float> total = keptMoney(cents, stored);
  if (!total || !(exportedNear(workedOut, cents) || centsOf(workedOut) == cents)) return std::nullopt;
  return total;
}

// Whether a run of digits is a year as the export writes one from 1 to
// 9999: one to four digits with no zero first.
inline bool isPlainYearForm(std::size_t digits, char first) { return digits >= 1 && digits <= 4 && first != '0'; }

// The year of such a cell; 0 for any other cell.
inline int plainYear(std::string_view cell) {
  if (!isPlainYearForm(cell.size(), cell.empty() ? '0' : cell.front())) return 0;
  int year = 0;
  for (const char c : cell) {
    const auto digit = static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
    if (digit > 9) return 0;
    year = year * 10 + static_cast<int>(digit);
  }
  return year;
}

// Whether a cell holds the text the export wrote for a stored year.
bool isExportedYear(std::string_view cell, double stored);

// Whether a cell holds the text the export wrote for a stored month field.
bool isExportedMonth(std::string_view cell, const MonthName& month);

// What a single holds of a typed value, when it is not what was typed: its
// cents as the screens show them differ, or for a value that has none, its
// digits.
bool isInexact(double typed, float single);

}  // namespace hb
