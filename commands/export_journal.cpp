// The records as a plain-text accounting journal: a transaction for each
// recorded month that a journal can date, a comment for every other.
#include <algorithm>
#include <cmath>

#include "commands/escape.h"
#include "commands/export.h"
#include "commands/money.h"
#include "commands/record_text.h"
#include "commands/record_verdict.h"
#include "commands/wording.h"

namespace hb {
namespace {

// Where the amounts end, counted from the account's first character.
constexpr std::size_t kAmountColumn = 40;

// Every amount is in dollars, as the screens show them, written as the
// commodity's declaration shows: the sign after the symbol, no grouping.
constexpr char kCommodity = '$';
constexpr const char* kNothing = "$0.00";
constexpr const char* kCommodityDeclaration = "commodity $1000.00\n";

// A posting's account is indented by kIndent; each name is kept with it,
// so that a posting begins with one copy.
constexpr std::string_view kIndent = "    ";

// Where a ledger's amounts go, and on which side: income is taken from its
// accounts, expenses put to theirs.
struct Accounts {
  std::vector<std::string> postings;  // "    income:Salary/wages", one a category
  bool credit;
  std::string_view description;

  static std::string_view nameOf(std::string_view posting) { return posting.substr(kIndent.size()); }
};

Accounts accountsOf(const Ledger& ledger) {
  const bool income = &ledger.kind == &kIncomeLedger;
  Accounts accounts{{}, income, income ? " income " : " expenses "};
  for (std::string_view category : ledger.kind.categories)
    accounts.postings.push_back(std::string(kIndent) + (income ? "income:" : "expenses:") + std::string(category));
  return accounts;
}

// A journal checked strictly names its commodity and every account it
// posts to before it uses them: all the ledgers' categories, and the
// account each month balances against.
void appendDeclarations(std::string& out, const std::vector<Accounts>& ledgers) {
  out += kCommodityDeclaration;
  out += '\n';
  for (const Accounts& accounts : ledgers)
    for (const std::string& posting : accounts.postings) {
      out += "account ";
      out += Accounts::nameOf(posting);
      out += '\n';
    }
  out += "account ";
  out += kAssetsAccount;
  out += "\n\n";
}

// The most a transaction takes: its first line (the date, the words, the
// month and year at their longest, the record's name) and a line for
// each amount and the balancing account.
constexpr std::size_t kTransactionBytes = 256 + kYearRoom + 4 * MonthName::kLength +
                                          (std::size(kExpenseAmounts) + 1) * (kAmountColumn + kAmountRoom + 64);
static_assert(kTransactionBytes <= RecordText::kRecordRoom);

// YYYY-MM-01, of a sound record's year (1 to 9999) and month (0 for
// January), as its judge found it.
void putDate(RecordText& text, const RecordView& r, int monthIndex) {
  const auto year = static_cast<unsigned>(r.year());
  const auto month = static_cast<unsigned>(monthIndex + 1);
  const char date[] = {static_cast<char>('0' + year / 1000),     static_cast<char>('0' + year / 100 % 10),
                       static_cast<char>('0' + year / 10 % 10),  static_cast<char>('0' + year % 10),
                       '-',
                       static_cast<char>('0' + month / 10),      static_cast<char>('0' + month % 10),
                       '-', '0', '1'};
  text.put(std::string_view(date, sizeof date));
}

void putTransaction(RecordText& text, const Ledger& ledger, const Accounts& accounts, RecordNumber n,
                    const RecordView& r, int month) {
  putDate(text, r, month);
  text.put(accounts.description);
  text.put(r.month().word());
  text.put(' ');
  text.put(putYear, r.year());
  text.put("  ; ");
  text.put(ledger.fileName());
  text.put(" record ");
  text.putNumber(n);
  text.put('\n');
  bool any = false;
  for (std::size_t k = 0; k < r.amounts(); ++k) {
    char amount[kAmountRoom + 1];
    amount[0] = kCommodity;
    const std::string_view shown(amount, putAmount(amount + 1, accounts.credit ? -r.amount(k) : r.amount(k)));
    if (shown == kNothing) continue;
    const std::string& posting = accounts.postings[k];
    // Two blanks at least end an account name; the amounts line up.
    const std::size_t used = Accounts::nameOf(posting).size() + shown.size();
    text.put(posting);
    text.putBlanks<kAmountColumn>(std::max<std::size_t>(2, kAmountColumn - std::min(kAmountColumn, used)));
    text.put(shown);
    text.put('\n');
    any = true;
  }
  if (any) {
    text.put(kIndent);
    text.put(kAssetsAccount);
    text.put('\n');
  }
  text.put('\n');
}

// What makes the record unsound, then all its fields.
void appendComment(std::string& out, const Ledger& ledger, RecordNumber n, const RecordView& r,
                   std::span<const RecordFinding> findings) {
  out += "; " + recordName(ledger.fileName(), n) + ":";
  for (const RecordFinding& f : findings)
    if (f.kind == Soundness::Unsound) out += " " + f.what + ";";
  out += " year " + yearText(r.year()) +
         ", month \"" + monthText(r.month()) + "\", amounts";
  for (std::size_t k = 0; k < r.amounts(); ++k) out += std::string(k > 0 ? ", " : " ") + amountText(r.amount(k));
  out += ", total " + amountText(r.total()) + "\n\n";
}

}  // namespace

void exportJournal(const std::vector<const Ledger*>& ledgers, double latestYear, Output& output) {
  output.write("; The books, written by homebooks export: income is taken from income:CATEGORY,\n"
               "; expenses go to expenses:CATEGORY, each month balanced against " +
               std::string(kAssetsAccount) + ".\n\n");
  std::vector<Accounts> accounts;
  for (const Ledger* ledger : ledgers) accounts.push_back(accountsOf(*ledger));
  appendDeclarations(output.text(), accounts);
  for (std::size_t i = 0; i < ledgers.size(); ++i) {
    const Ledger* ledger = ledgers[i];
    RecordJudge judge(*ledger, latestYear);
    forEachUsedRecord(*ledger, [&](RecordNumber n, const RecordView& r) {
      const std::span<const RecordFinding> findings = judge.judge(n, r);
      // Most records have no finding.
      if (!findings.empty()) noteVerdict(output, *ledger, n, findings, "written as a comment", "included");
      if (!findings.empty() && isUnsound(findings)) {
        appendComment(output.text(), *ledger, n, r, findings);
      } else {
        RecordText text;
        putTransaction(text, *ledger, accounts[i], n, r, *judge.month());
        output.write(text.text());
      }
    });
  }
}

}  // namespace hb
