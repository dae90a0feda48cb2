// Look-up and correction: the year asked on the heading screen, its records
// paged through, the record on show corrected and written back in place,
// and the category year total.
#include "forms/form_engine.h"

#include <memory>

#include "forms/amounts_form.h"
#include "forms/form_steps.h"

namespace hb {
namespace {

constexpr std::string_view kLowestRecord = "    We have reached the lowest record";
constexpr std::string_view kHighestRecord = "    We have reached the highest record";
constexpr std::string_view kNotFound = " No such record could be found, sorry!";
constexpr std::string_view kTotalBoxPrompt = " PRESS ANY KEY TO RESUME PROGRAM!  ";
constexpr Position kTotalBoxAt{5, 27};
constexpr Position kTotalBoxPromptAt{5, 40};
constexpr int kTotalBoxWidth = 48;
// While paging, the header line shows the record as stored.
constexpr HeaderLine kPagingHeader{"", false, "  ", ""};

class Lookup : public Correction {
 public:
  Lookup(Services& services, const LookupForm& form)
      : services_(services), console_(services.console), form_(form), state_(form.ledger.fields.size()) {}

  Jump run() {
    for (;;) {
      fullReset();
      if (Next next = heading(); next != Next::GoOn) return jumpFor(next);
      if (Next next = confirmField(services_, form_.ledger); next != Next::GoOn) return jumpFor(next);
      found_ = false;
      file_ = std::make_unique<LedgerFile>(services_.directory, form_.ledger.record);
      current_ = 1;
      Next next = browse();
      if (next == Next::Again) {
        console_.forceCapsLock();
        continue;
      }
      return jumpFor(next);
    }
  }

  double storedAmount(std::size_t field) override { return file_->amount(field); }

  // The sum of one category over the looked-up year, from the records as
  // they stand in the file; the record on show is read back afterwards.
  void showYearTotal(std::size_t field) override {
    const RecordNumber saved = current_;
    const float sum = yearTotal(field);
    showTotalBox(sum);
    current_ = saved;
    file_->read(current_);
  }

 private:
  enum class Search { Shown, PassedEnd, NotFound };

  float yearTotal(std::size_t field) {
    LedgerFile::ReadRun run(*file_);
    float sum = 0;
    for (current_ = 1; current_ <= kMaxRecords; ++current_) {
      file_->read(current_);
      const double year = file_->year();
      if (year == lookedUpYear_) sum = static_cast<float>(sum + file_->amount(field));
      if (year == 0) break;
    }
    return sum;
  }

  void fullReset() {
    file_.reset();
    state_ = AmountsState(form_.ledger.fields.size());
    direction_ = Key{};
    found_ = false;
    onShow_ = false;
    lookedUpYear_ = 0;
  }

  Next heading() {
    for (;;) {
      services_.loadScreen(form_.headingImage);
      drawMarker(console_, kMonthMarker, colour::kHeadingAwaited);
      console_.putCursor(kLookupYearField);
      console_.setColours(colour::kPrompt);
      float typed = console_.inputNumber();
      drawMarker(console_, kMonthMarker, colour::kHeadingDone);
      chirp(console_);
      if (Next next = nextFor(escapeInNumber(typed, {})); next != Next::GoOn) return next;
      lookedUpYear_ = normaliseYear(typed);
      drawMarker(console_, kYearMarker, colour::kHeadingDone);
      console_.putCursor(kLookupYearField);
      console_.setColours(colour::kAnswer);
      console_.printNumber(lookedUpYear_);
      if (Next next = headingChoice(console_); next != Next::Again) return next;
    }
  }

  // The paging key wait and what it leads to, until the look-up is left.
  Next browse() {
    Search found = search();
    for (;;) {
      if (found == Search::NotFound) return Next::Again;
      Key key = console_.waitKey();
      direction_ = key;
      chirp(console_);
      if (key.last() == scan::kLeft) {
        --current_;
        found = search();
      } else if (key.last() == scan::kRight) {
        ++current_;
        found = search();
      } else if (key.is("A") && onShow_) {
        if (Next next = correct(); next != Next::GoOn) return next;
        found = search();
      } else {
        flash(console_, {form_.wrongPagingKey, kMessageLine, colour::kPrompt, form_.wrongPagingKeyBlanks});
      }
    }
  }

  // From the current record in the paging direction to the next record of
  // the looked-up year, turning at either end of the ledger. The records
  // after a message are read afresh: the file may have changed during it.
  Search search() {
    LedgerFile::ReadRun run(*file_);
    for (;;) {
      if (current_ < 1) {
        current_ = 1;
        direction_ = Key::character(scan::kRight);
        flash(console_, {kLowestRecord, kMessageLine, colour::kFlash, form_.lowestBlanks});
        run.restart();
      }
      file_->read(current_);
      const double year = file_->year();
      if (year == 0 && !found_) {
        flash(console_, {kNotFound, kMessageLine, colour::kPrompt, 0});
        return Search::NotFound;
      }
      if (year == 0) {
        flash(console_, {kHighestRecord, kMessageLine, colour::kFlash, form_.highestBlanks});
        run.restart();
        direction_ = Key::character(scan::kLeft);
        --current_;
        continue;
      }
      if (year == lookedUpYear_) {
        showRecord();
        return Search::Shown;
      }
      if (direction_.last() == scan::kLeft) {
        --current_;
      } else if (direction_.last() == scan::kRight) {
        ++current_;
      } else if (++current_ > kMaxRecords) {
        return Search::PassedEnd;
      }
    }
  }

  void showRecord() {
    found_ = true;
    onShow_ = true;
    const auto& fields = form_.ledger.fields;
    for (std::size_t k = 0; k < fields.size(); ++k)
      printAt(console_, fields[k].value, colour::kAmount, formatMoney(file_->amount(k), MoneyMask::Amount));
    printAt(console_, form_.ledger.totalAt, colour::kAmount, formatMoney(file_->total(), MoneyMask::Total));
    printPagingHeader();
  }

  void printPagingHeader() {
    printHeaderLine(console_, kPagingHeader, file_->month(), static_cast<float>(file_->year()));
  }

  // The month and the amounts of the record on show, written back in place.
  Next correct() {
    if (form_.headerBeforeMonthPrompt) printPagingHeader();
    printAt(console_, kMessageLine, colour::kPrompt, form_.monthPrompt);
    MonthName month = MonthName::stored("");
    for (;;) {
      console_.putCursor(kMonthAnswer);
      console_.setColours(colour::kAnswer);
      std::string answer = console_.inputText();
      chirp(console_);
      if (Next next = nextFor(escapeInText(answer)); next != Next::GoOn) return next;
      if (answer.empty()) {
        month = file_->month();
        break;
      }
      if (auto word = MonthName::fromWord(answer)) {
        month = *word;
        break;
      }
      flash(console_, {kBadEntry, kMonthAnswer, colour::kFlash, 9});
    }
    Decision decision = runAmountsForm(services_, form_.ledger, form_.amounts, state_, month,
                                       static_cast<float>(file_->year()), this);
    if (decision == Decision::Exit) return Next::Exit;
    if (decision == Decision::Menu) return Next::Menu;
    file_->set(MonthEntry{lookedUpYear_, month, state_.amounts, state_.total});
    file_->write(current_);
    if (decision == Decision::SaveAndExit) return Next::Menu;
    state_.entryReset();
    return Next::GoOn;
  }

  void showTotalBox(float sum) {
    console_.putCursor(kTotalBoxAt);
    console_.setColours(colour::kTotalBox);
    console_.setBorder(colour::kTotalBoxBorder);
    printMoney(console_, sum, MoneyMask::Box);
    console_.putCursor(kTotalBoxPromptAt);
    console_.print(kTotalBoxPrompt);
    console_.waitKey();
    blankOut(console_, kTotalBoxAt, kTotalBoxWidth, colour::kPrompt);
  }

  Services& services_;
  Console& console_;
  const LookupForm& form_;
  AmountsState state_;
  std::unique_ptr<LedgerFile> file_;
  RecordNumber current_ = 0;
  Key direction_;
  float lookedUpYear_ = 0;
  bool found_ = false;
  bool onShow_ = false;  // a record of the year is on show to be corrected
};

}  // namespace

Jump runLookup(Services& services, const LookupForm& form) { return Lookup(services, form).run(); }

}  // namespace hb
