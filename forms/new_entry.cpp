// New entry: the heading screen with the month and year, the instruction
// screen, the amounts form and the save into the first free slot.
#include "forms/form_engine.h"

#include "forms/amounts_form.h"
#include "forms/form_steps.h"

namespace hb {
namespace {

// As long as the longest decision prompt it replaces, the expense one, so
// that it and its blank-out cover all of it.
constexpr CellRun kYearToRowEnd{kNewYearField.at, kCols - kNewYearField.at.col + 1};

constexpr std::string_view kLedgerFull = "    ALL RECORDS IN USE: MONTH NOT SAVED!  ";

class NewEntry {
 public:
  NewEntry(Services& services, const NewEntryForm& form)
      : services_(services), console_(services.console), form_(form) {}

  Leave run() {
    for (;;) {
      // Every month starts from cleared working values: the full reset after
      // a save with S (income) and the entry reset (expenses) come to the same.
      AmountsState state(form_.ledger.fields.size());
      if (auto leave = heading()) return *leave;
      if (auto leave = confirmField(services_, form_.ledger)) return *leave;
      const AmountsEnd end = runAmountsForm(services_, form_.ledger, form_.amounts, state, month_, year_, nullptr);
      if (end.save && !save(state)) return Leave::MainMenu;
      if (end.leave) return *end.leave;
      console_.forceCapsLock();
    }
  }

 private:
  // The heading screen until its choice key 1, loaded afresh for key 2; a
  // value when a leave code is typed.
  std::optional<Leave> heading() {
    do {
      services_.loadScreen(form_.headingImage);
      if (auto leave = askMonth()) return leave;
      if (auto leave = askYear()) return leave;
    } while (!headingChoice(console_));
    return std::nullopt;
  }

  std::optional<Leave> askMonth() {
    for (;;) {
      drawMarker(console_, kMonthMarker, colour::kHeadingAwaited);
      const Answer<std::string> answer = askText(console_, {kMonthField.at, colour::kPrompt});
      if (answer.leave) return answer.leave;
      if (auto month = MonthName::fromCode(answer.value)) {
        month_ = *month;
        break;
      }
      flash(console_, {kBadEntry, kMonthField.at, colour::kFlash, form_.badMonthBlanks});
      // Loaded afresh, the heading shows its month field empty again.
      if (form_.badMonthReloadsHeading) services_.loadScreen(form_.headingImage);
    }
    drawMarker(console_, kMonthMarker, colour::kHeadingDone);
    drawMarker(console_, kYearMarker, colour::kHeadingAwaited);
    printAt(console_, kMonthField.at, colour::kAnswer, form_.header.monthAsWord ? month_.word() : month_.text());
    return std::nullopt;
  }

  // A year of 0 (an empty answer reads as 0) would be saved as a free slot
  // and lost to the next save, so it is refused like a bad month.
  std::optional<Leave> askYear() {
    for (;;) {
      const Answer<float> typed = askNumber(console_, {kNewYearField.at, colour::kPrompt});
      if (typed.leave) return typed.leave;
      year_ = normaliseYear(typed.value);
      if (year_ != 0) break;
      // The refusal is wider than the field, and a long answer runs past it
      // too: the row to its end comes back as the heading shows it, the
      // frame after the field with it.
      flash(console_, {kBadEntry, kNewYearField.at, colour::kFlash, 0});
      services_.putBack(form_.headingImage, kYearToRowEnd);
    }
    drawMarker(console_, kYearMarker, colour::kHeadingDone);
    console_.putCursor(kNewYearField.at);
    console_.setColours(colour::kAnswer);
    console_.printNumber(year_);
    return std::nullopt;
  }

  // Opens the file, writes the month into the first free slot and closes it.
  // With records 1 to 10000 all in use nothing is written and the user is
  // told; no stored month is touched.
  bool save(const AmountsState& state) {
    bool saved;
    {
      LedgerFile file(services_.books, form_.ledger.layout, services_.lockWait);
      saved = file.add(MonthEntry{year_, month_, state.amounts, state.total}).has_value();
    }
    if (!saved) flash(console_, {kLedgerFull, kMessageLine.at, colour::kFlash, static_cast<int>(kLedgerFull.size())});
    return saved;
  }

  Services& services_;
  Console& console_;
  const NewEntryForm& form_;
  MonthName month_ = MonthName::stored("");
  float year_ = 0;
};

}  // namespace

Leave runNewEntry(Services& services, const NewEntryForm& form) { return NewEntry(services, form).run(); }

}  // namespace hb
