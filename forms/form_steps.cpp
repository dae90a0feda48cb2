#include "forms/form_steps.h"

#include "console/number_text.h"

namespace hb {

bool headingChoice(Console& console) {
  for (const Marker& m : kChoiceMarkers) drawMarker(console, m, colour::kHeadingAwaited);
  for (;;) {
    Key key = console.waitKey();
    if (key.is("1")) {
      chirp(console);
      return true;
    }
    console.beep();
    if (key.is("2")) return false;
  }
}

std::optional<Leave> confirmField(Services& services, const Ledger& ledger) {
  Console& console = services.console;
  services.loadScreen(ledger.instructionImage);
  for (;;) {
    console.putCursor(kConfirmField);
    console.setColours(colour::kHidden);
    std::string line = console.inputLine();
    chirp(console);
    if (auto leave = leaveCode(line)) return leave;
    if (line.empty()) {
      services.loadScreen(ledger.amountsImage);
      return std::nullopt;
    }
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
  printAt(console, kHeaderLineAt, colour::kFormDone, headerLine(form, month, year));
}

}  // namespace hb
