// The records as a plain-text accounting journal: a transaction for each
// recorded month that a journal can date, a comment for every other.
#include <algorithm>
#include <cmath>

#include "commands/escape.h"
#include "commands/export.h"
#include "commands/money.h"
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

// Where a ledger's amounts go, and on which side: income is taken from its
// accounts, expenses put to theirs.
struct Accounts {
  std::vector<std::string> names;  // "income:Salary/wages", one a category
  bool credit;
  const char* description;
};

Accounts accountsOf(const Ledger& ledger) {
  const bool income = &ledger.kind == &kIncomeLedger;
  Accounts accounts{{}, income, income ? " income " : " expenses "};
  for (std::string_view category : ledger.kind.categories)
    accounts.names.push_back((income ? "income:" : "expenses:") + std::string(category));
  return accounts;
}

// A journal checked strictly names its commodity and every account it
// posts to before it uses them: all the ledgers' categories, and the
// account each month balances against.
void appendDeclarations(std::string& out, const std::vector<Accounts>& ledgers) {
  out += kCommodityDeclaration;
  out += '\n';
  for (const Accounts& accounts : ledgers)
    for (const std::string& name : accounts.names) out += "account " + name + "\n";
  out += "account ";
  out += kAssetsAccount;
  out += "\n\n";
}

// YYYY-MM-01, of a sound record's year (1 to 9999) and month.
void appendDate(std::string& out, const RecordView& r) {
  const auto year = static_cast<unsigned>(r.year());
  const auto month = static_cast<unsigned>(*monthIndex(r.month()) + 1);
  const char text[] = {static_cast<char>('0' + year / 1000),     static_cast<char>('0' + year / 100 % 10),
                       static_cast<char>('0' + year / 10 % 10),  static_cast<char>('0' + year % 10),
                       '-',
                       static_cast<char>('0' + month / 10),      static_cast<char>('0' + month % 10),
                       '-', '0', '1'};
  out.append(text, sizeof text);
}

void appendTransaction(std::string& out, const Ledger& ledger, const Accounts& accounts, RecordNumber n,
                       const RecordView& r) {
  appendDate(out, r);
  out += accounts.description;
  appendMonth(out, r.month());
  out += ' ';
  appendYear(out, r.year());
  out += "  ; ";
  appendRecordName(out, ledger.fileName(), n);
  out += '\n';
  bool any = false;
  std::string amount;
  for (std::size_t k = 0; k < r.amounts(); ++k) {
    // One character assigned, not a C string: GCC 12 at -O3 reports a
    // false overlap (-Wrestrict) in the string assignment of a literal.
    amount.assign(1, kCommodity);
    appendAmount(amount, accounts.credit ? -r.amount(k) : r.amount(k));
    if (amount == kNothing) continue;
    const std::string& account = accounts.names[k];
    // Two blanks at least end an account name; the amounts line up.
    const std::size_t used = account.size() + amount.size();
    out += "    ";
    out += account;
    out.append(std::max<std::size_t>(2, kAmountColumn - std::min(kAmountColumn, used)), ' ');
    out += amount;
    out += '\n';
    any = true;
  }
  if (any) {
    out += "    ";
    out += kAssetsAccount;
    out += '\n';
  }
  out += '\n';
}

// What makes the record unsound, then all its fields.
void appendComment(std::string& out, const Ledger& ledger, RecordNumber n, const RecordView& r,
                   const std::vector<RecordFinding>& findings) {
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
      const std::vector<RecordFinding> findings = judge.judge(n, r);
      if (std::string note = verdictNote(*ledger, n, findings, "written as a comment", "included"); !note.empty())
        output.noteLater(note);
      if (isUnsound(findings)) appendComment(output.text(), *ledger, n, r, findings);
      else appendTransaction(output.text(), *ledger, accounts[i], n, r);
    });
  }
}

}  // namespace hb
