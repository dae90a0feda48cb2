// Look-up and correction: the year asked on the heading screen, its records
// paged through, the record on show corrected and written back in place,
// and the category year total.
#include "forms/form_engine.h"

#include <memory>
#include <vector>

#include "forms/amounts_form.h"
#include "forms/form_steps.h"

namespace hb {
namespace {

constexpr std::string_view kLowestRecord = "    We have reached the lowest record";
constexpr std::string_view kHighestRecord = "    We have reached the highest record";
constexpr std::string_view kNotFound = " No such record could be found, sorry!";
constexpr std::string_view kTotalBoxPrompt = " PRESS ANY KEY TO RESUME PROGRAM!  ";
// As long as the longest decision prompt of the corrections, which they cover.
constexpr std::string_view kChangedElsewhere = "   RECORD CHANGED ELSEWHERE: NOT SAVED!    ";
constexpr std::string_view kBooksReplaced = "  BOOKS REPLACED BY AN IMPORT: NOT SAVED!  ";
static_assert(kBooksReplaced.size() == kChangedElsewhere.size());
// While paging, the header line shows the record as stored.
constexpr HeaderLine kPagingHeader{"", false, "  ", ""};

// Which way a search goes from the current record. The arrows step left and
// right and turn at either end of the ledger; the letters K and M end the
// same key codes and step the same way. The first search, and one after any
// other key, goes onward and stops past record 10000.
enum class Paging { Onward, Left, Right };

Paging pagingFor(const Key& key) {
  switch (key.last()) {
    case scan::kLeft: return Paging::Left;
    case scan::kRight: return Paging::Right;
    default: return Paging::Onward;
  }
}

class Lookup : public Correction {
 public:
  Lookup(Services& services, const LookupForm& form)
      : services_(services), console_(services.console), form_(form), state_(form.ledger.fields.size()) {}

  Leave run() {
    for (;;) {
      fullReset();
      if (auto leave = heading()) return *leave;
      if (auto leave = confirmField(services_, form_.ledger)) return *leave;
      file_ = std::make_unique<LedgerFile>(services_.books, form_.ledger.layout, services_.lockWait);
      current_ = 1;
      if (auto leave = browse()) return *leave;
      console_.forceCapsLock();  // no record of the year: the look-up starts again
    }
  }

  double storedAmount(std::size_t field) override { return file_->amount(field); }

  // The sum of one category over the looked-up year, from the records as
  // they stand in the file; the record on show is read back afterwards.
  void showYearTotal(std::size_t field) override {
    showTotalBox(yearTotal(field));
    file_->read(current_);
  }

 private:
  float yearTotal(std::size_t field) {
    LedgerFile::ReadRun run(*file_);
    float sum = 0;
    for (RecordNumber n = 1; n <= kMaxRecords; ++n) {
      file_->read(n);
      const double year = file_->year();
      if (year == lookedUpYear_) sum = static_cast<float>(sum + file_->amount(field));
      if (year == 0) break;
    }
    return sum;
  }

  void fullReset() {
    file_.reset();
    state_ = AmountsState(form_.ledger.fields.size());
    paging_ = Paging::Onward;
    found_ = false;
    lookedUpYear_ = 0;
  }

  // The heading screen until its choice key 1, loaded afresh for key 2; a
  // value when a leave code is typed.
  std::optional<Leave> heading() {
    for (;;) {
      services_.loadScreen(form_.headingImage);
      drawMarker(console_, kMonthMarker, colour::kHeadingAwaited);
      const float typed = readNumber(console_, {kLookupYearField.at, colour::kPrompt});
      drawMarker(console_, kMonthMarker, colour::kHeadingDone);  // done before the chirp
      const Answer<float> year = answered(console_, typed);
      if (year.leave) return year.leave;
      lookedUpYear_ = normaliseYear(year.value);
      drawMarker(console_, kYearMarker, colour::kHeadingDone);
      console_.putCursor(kLookupYearField.at);
      console_.setColours(colour::kAnswer);
      console_.printNumber(lookedUpYear_);
      if (headingChoice(console_)) return std::nullopt;
    }
  }

  // The paging keys and what they lead to, until the look-up is left (a
  // value) or no record of the year is found (none).
  std::optional<Leave> browse() {
    if (!search()) return std::nullopt;
    for (;;) {
      Key key = console_.waitKey();
      paging_ = pagingFor(key);
      chirp(console_);
      if (paging_ != Paging::Onward) {
        current_ += paging_ == Paging::Left ? -1 : 1;
      } else if (key.is("A") && found_) {
        if (auto leave = correct()) return leave;
      } else {
        flash(console_, {form_.wrongPagingKey, kMessageLine.at, colour::kPrompt, form_.wrongPagingKeyBlanks});
        continue;
      }
      if (!search()) return std::nullopt;
    }
  }

  // From the current record in the paging direction to the next record of
  // the looked-up year, turning at either end of the ledger. The records
  // after a message are read afresh: the file may have changed during it.
  // False when a free slot comes before any record of the year: the ledger
  // holds none. Onward past record 10000 nothing is shown, and the keys go on.
  bool search() {
    LedgerFile::ReadRun run(*file_);
    for (;;) {
      if (current_ < 1) {
        current_ = 1;
        paging_ = Paging::Right;
        flash(console_, {kLowestRecord, kMessageLine.at, colour::kFlash, form_.lowestBlanks});
        run.restart();
      }
      current_ = file_->skipOtherYears(current_, paging_ == Paging::Left ? -1 : 1, lookedUpYear_);
      file_->read(current_);
      const double year = file_->year();
      if (year == 0 && !found_) {
        flash(console_, {kNotFound, kMessageLine.at, colour::kPrompt, 0});
        return false;
      }
      if (year == 0) {
        flash(console_, {kHighestRecord, kMessageLine.at, colour::kFlash, form_.highestBlanks});
        run.restart();
        paging_ = Paging::Left;
        --current_;
        continue;
      }
      if (year == lookedUpYear_) {
        showRecord();
        return true;
      }
      switch (paging_) {
        case Paging::Left: --current_; break;
        case Paging::Right: ++current_; break;
        case Paging::Onward:
          if (++current_ > kMaxRecords) return true;
          break;
      }
    }
  }

  void showRecord() {
    found_ = true;
    shown_.assign(file_->bytes().begin(), file_->bytes().end());
    shownFrom_ = file_->file().opens();
    const auto& fields = form_.ledger.fields;
    for (std::size_t k = 0; k < fields.size(); ++k)
      printAt(console_, fields[k].value, colour::kAmount, formatMoney(file_->amount(k), MoneyMask::Amount));
    printAt(console_, form_.ledger.totalAt, colour::kAmount, formatMoney(file_->total(), MoneyMask::Total));
    printPagingHeader();
  }

  void printPagingHeader() {
    printHeaderLine(console_, kPagingHeader, file_->month(), static_cast<float>(file_->year()));
  }

  // The month and the amounts of the record on show, written back in place;
  // a value when the look-up is left. A record that another program changed
  // while it was on show is not written: the user is told, and the look-up
  // goes on with the record as it now stands, to be corrected again.
  std::optional<Leave> correct() {
    if (form_.headerBeforeMonthPrompt) printPagingHeader();
    printAt(console_, kMessageLine.at, colour::kPrompt, form_.monthPrompt);
    MonthName month = MonthName::stored("");
    for (;;) {
      const Answer<std::string> answer = askText(console_, {kMonthAnswer.at, colour::kAnswer});
      if (answer.leave) return answer.leave;
      if (answer.value.empty()) {
        month = file_->month();
        break;
      }
      if (auto word = MonthName::fromWord(answer.value)) {
        month = *word;
        break;
      }
      flash(console_, {kBadEntry, kMonthAnswer.at, colour::kFlash, 9});
    }
    const AmountsEnd end = runAmountsForm(services_, form_.ledger, form_.amounts, state_, month,
                                          static_cast<float>(file_->year()), this);
    if (end.save && !writeBack(month)) {
      state_.entryReset();
      return std::nullopt;
    }
    if (end.leave) return end.leave;
    state_.entryReset();
    return std::nullopt;
  }

  // The correction over the record on show, under the lock, while the file
  // still holds it as shown; false, with the user told, when it does not.
  // An import that replaced the file since the record was shown has most
  // likely moved or changed it; one that left it in its place, as it was,
  // lets the correction through.
  bool writeBack(const MonthName& month) {
    if (file_->rewrite(current_, shown_, MonthEntry{lookedUpYear_, month, state_.amounts, state_.total})) return true;
    const std::string_view why = file_->file().opens() != shownFrom_ ? kBooksReplaced : kChangedElsewhere;
    flash(console_, {why, kMessageLine.at, colour::kFlash, static_cast<int>(why.size())});
    return false;
  }

  void showTotalBox(float sum) {
    console_.putCursor(kTotalBox.at);
    console_.setColours(colour::kTotalBox);
    console_.setBorder(colour::kTotalBoxBorder);
    printMoney(console_, sum, MoneyMask::Box);
    console_.putCursor(kTotalBoxPromptAt);
    console_.print(kTotalBoxPrompt);
    console_.waitKey();
    blankOut(console_, kTotalBox.at, kTotalBox.width, colour::kPrompt);
  }

  Services& services_;
  Console& console_;
  const LookupForm& form_;
  AmountsState state_;
  std::unique_ptr<LedgerFile> file_;
  RecordNumber current_ = 0;
  // The bytes of the record on show as they were read when it was shown,
  // and which of the files opened at the path they were read from.
  std::vector<std::uint8_t> shown_;
  int shownFrom_ = 0;
  Paging paging_ = Paging::Onward;
  float lookedUpYear_ = 0;
  // A record of the year has been shown since the year was typed: it is on
  // show to be corrected, and a free slot is the end of the ledger rather
  // than a year with no records.
  bool found_ = false;
};

}  // namespace

Leave runLookup(Services& services, const LookupForm& form) { return Lookup(services, form).run(); }

}  // namespace hb
