// Steps that every form takes in the same way: asking a field, the heading
// markers and the heading choice, the hidden confirm field, the header line,
// the texts that all forms show.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "forms/form.h"
#include "forms/services.h"

namespace hb {

// A field the user types an answer into, and the colours the answer is
// typed in.
struct AnswerField {
  Position at;
  Colours colours;
};

// A field's answer, and where a leave code typed as the answer leads.
template <class T>
struct Answer {
  T value;
  std::optional<Leave> leave;
};

// Asking a field: the cursor put at the field in its colours, the answer
// read, then the chirp that follows every answer read and the test for a
// leave code.
Answer<std::string> askText(Console& console, AnswerField field);
Answer<float> askNumber(Console& console, AnswerField field);

// The same in its two halves, for a form that does something between the
// read and the chirp: the look-up heading marks its field done, and a
// correction answers the total code at once, with no chirp.
// A number that takes, when given, does not take is refused as text that is
// no number is.
float readNumber(Console& console, AnswerField field, const std::function<bool(float)>& takes = {});
template <class T>
Answer<T> answered(Console& console, T value) {
  chirp(console);
  const std::optional<Leave> leave = leaveCode(value);
  return {std::move(value), leave};
}

inline constexpr std::string_view kBadEntry = "BAD ENTRY";

// Draws "P" twice and waits for key 1 (true: go on) or 2 (false: the
// heading starts again).
bool headingChoice(Console& console);

// Loads the instruction screen and reads the hidden confirm line until it is
// empty (the amounts form is then loaded) or a leave code, whose Leave it
// returns.
std::optional<Leave> confirmField(Services& services, const LedgerScreen& ledger);

std::string headerLine(const HeaderLine& form, const MonthName& month, float year);
void printHeaderLine(Console& console, const HeaderLine& form, const MonthName& month, float year);

}  // namespace hb
