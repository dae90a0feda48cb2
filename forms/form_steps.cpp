/*
 * Asks for a field by putting the cursor and colours in place, reading the console and handing the
 * value to answered, which chirps and tests it for a leave code. A leave code is still in the
 * value as well, so callers check leave first. The confirm line is such a text question in hidden
 * colours, while the heading choice reads single keys.
 */
#include "forms/form_steps.h"

#include "console/number_text.h"

namespace hb {

namespace {

void putCursorAt(Console& console, AnswerField field) {
  console.putCursor(field.at);
  console.setColours(field.colours);
}

}  // namespace

Answer<std::string> askText(Console& console, AnswerField field) {
  putCursorAt(console, field);
  return answered(console, console.inputText());
}

float readNumber(Console& console, AnswerField field, const std::function<bool(float)>& takes) {
  putCursorAt(console, field);
  return console.inputNumber(takes);
}

Answer<float> askNumber(Console& console, AnswerField field) { return answered(console, readNumber(console, field)); }

bool headingChoice(Console& console) {
  for (const Marker& m : kChoiceMarkers) drawMarker(console, m, colour::kHeadingAwaited);
  for (;;) {
    Key key = console.waitKey();
    if (key.is("1")) {
      chirp(console);
      return true;
    }
    // Key 2 passes here too, so it beeps before the heading starts again; a key that is neither 1
    // nor 2 beeps and another is waited for.
    console.beep();
    if (key.is("2")) return false;
  }
}

std::optional<Leave> confirmField(Services& services, const LedgerScreen& ledger) {
  Console& console = services.console;
  services.loadScreen(ledger.instructionImage);
  for (;;) {
    const Answer<std::string> line = askText(console, {kConfirmField.at, colour::kHidden});
    if (line.leave) return line.leave;
    if (line.value.empty()) {
      services.loadScreen(ledger.amountsImage);
      return std::nullopt;
    }
    // What was typed is unseen only while its cells are blue on blue: a
    // block cursor back on the first of them would show its character.
    services.putBack(ledger.instructionImage, kConfirmField);
    // Text that is neither empty nor a leave code ends up here, and the line is asked again.
    console.beep();
  }
}

std::string headerLine(const HeaderLine& form, const MonthName& month, float year) {
  std::string line(form.lead);
  line += form.monthAsWord ? month.word() : month.text();
  line += form.between;
  line += plainNumber(year);
  line += form.trail;
  return line;
}

void printHeaderLine(Console& console, const HeaderLine& form, const MonthName& month, float year) {
  printAt(console, kHeaderLine.at, colour::kFormDone, headerLine(form, month, year));
}

}  // namespace hb
