// The tables that drive the entry forms: one ledger description per record
// file and one form table per form. The engine (form_engine.h) runs every
// form from these; where two forms behave otherwise, the difference is a
// row or a named rule here.
#pragma once

#include <span>
#include <string_view>

#include "forms/cells.h"
#include "forms/conventions.h"
#include "forms/entry_rules.h"
#include "records/ledger_file.h"

namespace hb {

// One amount field of an amounts form.
struct AmountField {
  Marker marker;
  Position value;
};

// What the two forms of one ledger share: its file and its amounts form.
struct LedgerScreen {
  const RecordLayout& layout;
  std::string_view amountsImage;
  std::string_view instructionImage;
  std::span<const AmountField> fields;
  Position totalAt;
  Colours totalColours;  // a total the form has worked out, as the record's layout adds it up
};

// The header line: the month and the year with the form's blanks.
struct HeaderLine {
  std::string_view lead;
  bool monthAsWord;  // the word without trailing blanks, else all 9 characters
  std::string_view between;
  std::string_view trail;
};

struct DecisionPrompt {
  std::string_view prompt;
  std::string_view error;
  bool redrawnEachPoll;
  int blanksAfterKey;     // 0: none
  int blanksBeforeError;  // 0: none
  int blanksAfterError;   // 0: the prompt is printed over the error
};

// How the amount fields of a form are entered, left and passed again.
struct AmountsRules {
  std::span<const AmountRule> rules;  // one a field
  std::span<const int> blanksBeforeField;  // on the message line after the marker; 0: none
  int blanksAtStart;          // the message line, on entry to the form and after R
  bool headerAtStart;         // the header line on entry to the form and after R
  bool headerOnFirstField;    // the header line whenever field 1 is entered
  HeaderLine header;
  bool blankValueFirst;       // 7 blanks in blue over a value before it is shown
  int blanksAfterLastField;   // 0: none
  int backBlanks;             // in 0 on 7 on the message line when 3333 leaves a field
  bool backBlanksOnlyFromSecond;
  bool backEntersFieldAgain;  // else only the previous marker is drawn, then its input
  bool totalCodeRedrawsFirstField;
  CellRun totalBlanks;        // blanks in blue left of the total; width 0: none
  DecisionPrompt decision;
};

struct NewEntryForm {
  const LedgerScreen& ledger;
  std::string_view headingImage;
  HeaderLine header;  // how the month is held: the heading shows it the same way
  int badMonthBlanks;
  bool badMonthReloadsHeading;
  AmountsRules amounts;
};

struct LookupForm {
  const LedgerScreen& ledger;
  std::string_view headingImage;
  int lowestBlanks;
  int highestBlanks;
  std::string_view wrongPagingKey;
  int wrongPagingKeyBlanks;
  bool headerBeforeMonthPrompt;
  std::string_view monthPrompt;
  AmountsRules amounts;
};

}  // namespace hb
