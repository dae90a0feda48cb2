// homebooks targets [set LEDGER CATEGORY AMOUNT | unset LEDGER CATEGORY]:
// the monthly targets of TARGETS.CSV listed, or one of them changed.
#include "commands/arguments.h"
#include "commands/command.h"
#include "commands/escape.h"
#include "commands/targets.h"
#include "console/exit_status.h"
#include "console/service_failure.h"
#include "records/targets_file.h"

namespace hb {
namespace {

std::string targetLine(const Target& t) {
  return std::string(t.ledger->name) + "  " + std::string(t.ledger->categories[t.category]) + "  " +
         (t.month ? std::string(monthAbbreviation(*t.month)) + " " : std::string()) + moneyText(t.amount, true) + "\n";
}

// Parsing fills the fields and run relies on it: the option checks and checkNames have refused a
// bad ledger, category, amount or month by then, so run dereferences the results without testing
// them again.
class TargetsCommand : public Command {
 public:
  void define(CLI::App& command) override {
    command.footer(
        "A target is what a category of a ledger should come to in a month; TARGETS.CSV\n"
        "in the books holds them (ledger,category,amount and an optional month, for a\n"
        "month whose target differs) and may be edited by hand. report YEAR shows each\n"
        "against what was recorded.");
    // No subcommand at all is allowed and means the listing; two at once are refused.
    command.require_subcommand(0, 1);
    set_ = command.add_subcommand("set", "Sets a category's target");
    unset_ = command.add_subcommand("unset", "Removes a category's target");
    // Both subcommands fill the same fields, which works because at most one of them is parsed.
    for (CLI::App* sub : {set_, unset_}) {
      sub->add_option("LEDGER", ledger_, "income or expense")->type_name("")->required()->check(ledgerName(""));
      sub->add_option("CATEGORY", category_, "The category, as report names it")->type_name("")->required();
      // The validator follows CLI11's convention that an empty string accepts the value and other
      // text is the error shown.
      if (sub == set_)
        sub->add_option("AMOUNT", amount_, "A month's target, 0 or more")
            ->type_name("")
            ->required()
            ->check(CLI::Validator(
                [](std::string& text) { return targetAmount(text) ? "" : text + " is not an amount of 0 or more"; }, "",
                ""));
      sub->add_option("--month", month_, "Only this month's (JAN to DEC), where it differs")->type_name("MONTH");
      sub->callback([this] { checkNames(); });
    }
  }

  int run(const std::filesystem::path& books, Output& output) override {
    if (!set_->parsed() && !unset_->parsed()) return list(books, output);
    // The 0 for unset is only a filler: it is not written, and the match below ignores amounts.
    const Target target{ledgerNamed(ledger_), *categoryIndex_, monthIndex_, set_->parsed() ? *targetAmount(amount_) : 0};
    bool had = false;
    StandardErrorWait wait;
    // The file's text is parsed and changed inside the callback, so the change is made to the
    // contents handed over for replacement and not to an earlier reading. With no file yet, it
    // starts from no targets.
    replaceTargetsFile(books, [&](const std::optional<std::string>& text) {
      Targets now = text ? parseTargets(*text) : Targets{};
      // Bad rows are not among the targets, so writing the file from them would drop those rows.
      // The throw comes before any new text is returned, for unset as well as set.
      if (!now.bad.empty())
        throw ServiceFailure(badRowText(now.bad.front()) + "; nothing was changed: mend the file first (homebooks check lists every bad row)");
      auto same = [&](const Target& t) { return t.ledger == target.ledger && t.category == target.category && t.month == target.month; };
      // The old target goes before the new one is added; otherwise set would leave two rows for
      // one target, and parseTargets would refuse the second. Without --month only the category's
      // general row matches, and its rows for single months stay.
      had = std::erase_if(now.targets, same) > 0;
      if (set_->parsed()) now.targets.push_back(target);
      return targetsCsv(now.targets);
    }, &wait);
    const std::string what = std::string(target.ledger->name) + " " + std::string(target.ledger->categories[target.category]) +
                             (target.month ? " in " + std::string(monthAbbreviation(*target.month)) : "");
    if (set_->parsed())
      output.write(what + ": a target of " + moneyText(target.amount, true) + " a month; wrote " + std::string(kTargetsFileName) + "\n");
    else
      output.write(what + (had ? ": no target now" : ": had no target") + "; wrote " + std::string(kTargetsFileName) + "\n");
    return kDone;
  }

 private:
  // A category that is not the ledger's, and a month that is no month, are
  // refused while the line is parsed, as usage errors.
  void checkNames() {
    // The ledger name has passed the option's own check by now, so the pointer is followed
    // directly. This runs as the subcommand's callback, within parsing.
    const LedgerKind& ledger = *ledgerNamed(ledger_);
    categoryIndex_ = categoryNamed(ledger, category_);
    if (!categoryIndex_) {
      std::string names;
      for (std::string_view name : ledger.categories) names += (names.empty() ? "" : ", ") + std::string(name);
      throw CLI::ValidationError(printable(category_) + " is not a category of the " + std::string(ledger.name) +
                                 " ledger: " + names);
    }
    // None here means the category's general target, which is what leaving out --month asks for.
    monthIndex_.reset();
    if (month_.empty()) return;
    monthIndex_ = monthNamed(month_);
    if (!monthIndex_) throw CLI::ValidationError(printable(month_) + " is not a month: JAN to DEC");
  }

  int list(const std::filesystem::path& books, Output& output) {
    const std::optional<Targets> targets = readTargets(books);
    // A missing file is not a failure: it gives a note and kDone, as bad rows do.
    if (!targets) {
      output.note(noSuchFile(kTargetsFileName, books, "no targets"));
      return kDone;
    }
    for (const BadTargetRow& bad : targets->bad) output.note(badRowText(bad) + ": left out");
    std::string text;
    // Going through targetsCsv and back puts the targets in the file's written order, however the
    // rows were arranged by hand: an expense row typed first is still listed after income.
    for (const Target& t : parseTargets(targetsCsv(targets->targets)).targets) text += targetLine(t);
    if (targets->targets.empty()) text = "no targets\n";
    output.write(text);
    return kDone;
  }

  // Set in define and owned by the CLI11 application, which must still exist when run asks which
  // of them was parsed.
  CLI::App* set_ = nullptr;
  CLI::App* unset_ = nullptr;
  std::string ledger_, category_, amount_, month_;
  std::optional<std::size_t> categoryIndex_;
  std::optional<int> monthIndex_;
};

}  // namespace

std::unique_ptr<Command> makeTargets() { return std::make_unique<TargetsCommand>(); }

}  // namespace hb
