#include "forms/amounts_form.h"

#include <cmath>

namespace hb {

void AmountsState::entryReset() {
  for (FieldMemory& m : memory) m = FieldMemory{};
  selector = 0;
}

namespace {

class AmountsForm {
 public:
  AmountsForm(Services& services, const LedgerScreen& ledger, const AmountsRules& rules, AmountsState& state,
              const MonthName& month, float year, Correction* correction)
      : console_(services.console), ledger_(ledger), rules_(rules), state_(state), month_(month),
        year_(year), correction_(correction) {}

  AmountsEnd run() {
    for (;;) {
      if (auto leave = enterAllFields()) return {.save = false, .leave = leave};
      showTotal();
      switch (decide()) {
        case 'S': return {.save = true, .leave = std::nullopt};
        case 'E': return {.save = true, .leave = Leave::MainMenu};
        default: break;  // R: the fields again
      }
    }
  }

 private:
  std::size_t fieldCount() const { return ledger_.fields.size(); }

  // One pass over the fields; a value only when the form is left.
  std::optional<Leave> enterAllFields() {
    if (rules_.blanksAtStart > 0) blankOut(console_, kMessageLine.at, rules_.blanksAtStart);
    if (rules_.headerAtStart) printHeader();
    std::size_t k = 0;
    enterField(k);
    for (;;) {
      const Answer<float> answer = answered(console_, readAnswer(k));
      if (answer.leave) return answer.leave;
      if (fieldCode(answer.value, NumberField{.back = k > 0}) == FieldCode::Back) {
        leaveBackwards(k);
        --k;
        continue;
      }
      accept(k, answer.value);
      if (k + 1 == fieldCount()) break;
      enterField(++k);
    }
    if (rules_.blanksAfterLastField > 0) blankOut(console_, kMessageLine.at, rules_.blanksAfterLastField);
    return std::nullopt;
  }

  void printHeader() { printHeaderLine(console_, rules_.header, month_, year_); }

  void enterField(std::size_t k) {
    drawMarker(console_, ledger_.fields[k].marker, colour::kFormAwaited);
    if (k == 0 && rules_.headerOnFirstField) printHeader();
    if (int blanks = rules_.blanksBeforeField[k]; blanks > 0) blankOut(console_, kMessageLine.at, blanks);
  }

  // The answer typed at the message line. In a correction the total code
  // shows the category's year total and asks the same field again, with no
  // chirp.
  float readAnswer(std::size_t k) {
    for (;;) {
      const float answer =
          readNumber(console_, {kMessageLine.at, colour::kAnswer}, [&](float typed) { return keepsFinite(k, typed); });
      if (!correction_) return answer;
      state_.selector = static_cast<int>(k) + 1;
      if (fieldCode(answer, NumberField{.total = true}) != FieldCode::Total) return answer;
      correction_->showYearTotal(k);
      if (k == 0 && rules_.totalCodeRedrawsFirstField) enterField(0);
    }
  }

  // The back code: the field keeps its amount and is asked again in order.
  void leaveBackwards(std::size_t k) {
    if (rules_.backBlanks > 0 && (!rules_.backBlanksOnlyFromSecond || k == 1))
      blankOut(console_, kMessageLine.at, rules_.backBlanks, colour::kAnswer);
    drawMarker(console_, ledger_.fields[k].marker, colour::kFormDone);
    if (rules_.backEntersFieldAgain)
      enterField(k - 1);
    else
      drawMarker(console_, ledger_.fields[k - 1].marker, colour::kFormAwaited);
  }

  float amountFor(std::size_t k, float answer) {
    const double stored = correction_ ? correction_->storedAmount(k) : 0.0;
    return applyAmountRule(rules_.rules[k], answer, state_.memory[k], stored);
  }

  // The program never writes an infinity or a NaN: an answer that would
  // make one of the field's amount or of the total is refused like text that
  // is no number. The codes the field honours are answers of their own.
  bool keepsFinite(std::size_t k, float answer) {
    const NumberField codes{.back = k > 0, .total = correction_ != nullptr};
    if (leaveCode(answer) || fieldCode(answer, codes) != FieldCode::None) return true;
    std::vector<float> amounts = state_.amounts;
    amounts[k] = amountFor(k, answer);
    return std::isfinite(amounts[k]) && std::isfinite(monthTotal(ledger_.layout, amounts));
  }

  void accept(std::size_t k, float answer) {
    const float amount = amountFor(k, answer);
    state_.amounts[k] = amount;
    state_.memory[k] = FieldMemory{amount, correction_ != nullptr};
    const AmountField& field = ledger_.fields[k];
    if (rules_.blankValueFirst) blankOut(console_, field.value, 7, colour::kHidden);
    printAt(console_, field.value, colour::kAmount, formatMoney(amount, MoneyMask::Amount));
    drawMarker(console_, field.marker, colour::kFormDone);
  }

  void showTotal() {
    state_.total = monthTotal(ledger_.layout, state_.amounts);
    if (const CellRun& blanks = rules_.totalBlanks; blanks.width > 0)
      blankOut(console_, blanks.at, blanks.width, colour::kHidden);
    printAt(console_, ledger_.totalAt, ledger_.totalColours, formatMoney(state_.total, MoneyMask::Total));
  }

  void printPrompt() { printAt(console_, kMessageLine.at, colour::kPrompt, rules_.decision.prompt); }

  // S, E or R; every other key is refused with the form's error text.
  char decide() {
    const DecisionPrompt& d = rules_.decision;
    console_.beep();
    printPrompt();
    for (;;) {
      if (d.redrawnEachPoll) printPrompt();
      Key key = console_.waitKey();
      chirp(console_);
      if (d.blanksAfterKey > 0) blankOut(console_, kMessageLine.at, d.blanksAfterKey);
      if (key.is("S") || key.is("E") || key.is("R")) return key.plain();
      console_.beep();
      if (d.blanksBeforeError > 0) blankOut(console_, kMessageLine.at, d.blanksBeforeError);
      printAt(console_, kMessageLine.at, colour::kFlash, d.error);
      console_.waitSeconds(2);
      if (d.blanksAfterError > 0) blankOut(console_, kMessageLine.at, d.blanksAfterError);
      if (!d.redrawnEachPoll) printPrompt();
    }
  }

  Console& console_;
  const LedgerScreen& ledger_;
  const AmountsRules& rules_;
  AmountsState& state_;
  const MonthName& month_;
  float year_;
  Correction* correction_;
};

}  // namespace

AmountsEnd runAmountsForm(Services& services, const LedgerScreen& ledger, const AmountsRules& rules,
                          AmountsState& state, const MonthName& month, float year, Correction* correction) {
  return AmountsForm(services, ledger, rules, state, month, year, correction).run();
}

}  // namespace hb
