// Key scripts for tests/fault/ledger_driver and the headless tests: each
// character is a key, "|" is Enter, "<" and ">" the left and right arrows.
// The driver reads two markers besides: "!" reports the save that the key
// before it made, "@" pauses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/headless_backend.h"
#include "console/key.h"

namespace hb::test::script {

inline Key keyOf(char c) {
  if (c == '|') return Key::character(kEnter);
  if (c == '<') return Key::extended(scan::kLeft);
  if (c == '>') return Key::extended(scan::kRight);
  return Key::character(c);
}

// A script without markers, typed on the headless console.
inline void type(HeadlessBackend& keys, std::string_view script) {
  for (char c : script) keys.press(keyOf(c));
}

inline constexpr char kIncome = '3';  // the main menu keys of the ledgers
inline constexpr char kExpense = '2';

// From the opening screens to the heading screen of a new month.
inline std::string toNewEntry(char ledger) { return {'x', ledger, '3'}; }

// From the opening screens to the first record of a looked-up year.
inline std::string toLookup(char ledger, int year) {
  return std::string{'x', ledger, '4'} + std::to_string(year) + "|1|";
}

inline std::string lines(const std::vector<std::string>& answers) {
  std::string out;
  for (const std::string& a : answers) out += a + "|";
  return out;
}

// One new month from its heading screen to the amounts form, then the
// amounts typed.
inline std::string newMonth(int code, int year, const std::vector<std::string>& amounts) {
  return std::to_string(code) + "|" + std::to_string(year) + "|1|" + lines(amounts);
}

// A correction of the record on show: A, the month kept, the amounts.
inline std::string correction(const std::vector<std::string>& amounts) { return "A|" + lines(amounts); }

}  // namespace hb::test::script
