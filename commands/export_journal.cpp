// The records as a plain-text accounting journal: a transaction for each
// recorded month that a journal can date, a comment for every other.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "commands/escape.h"
#include "commands/export.h"
#include "commands/money.h"
#include "commands/record_verdict.h"
#include "commands/wording.h"

namespace hb::commands {
namespace {

// Where the amounts end, counted from the account's first character.
constexpr std::size_t kAmountColumn = 40;

// Where a ledger's amounts go, and on which side: income is taken from its
// accounts, expenses put to theirs.
struct Accounts {
  std::vector<std::string> names;  // "    income:Salary/wages", one a category
  bool credit;
  const char* description;
};

Accounts accountsOf(const Ledger& ledger) {
  const bool income = &ledger.kind == &kIncomeLedger;
  Accounts accounts{{}, income, income ? " income " : " expenses "};
  for (std::string_view category : ledger.kind.categories)
    accounts.names.push_back(std::string("    ") + (income ? "income:" : "expenses:") + std::string(category));
  return accounts;
}

void appendDate(std::string& out, const RecordView& r) {
  char text[32];
  const int length =
      std::snprintf(text, sizeof text, "%04d-%02d-01", static_cast<int>(r.year()), *monthIndex(r.month()) + 1);
  out.append(text, static_cast<std::size_t>(length));
}

void appendTransaction(std::string& out, const Ledger& ledger, const Accounts& accounts, RecordNumber n,
                       const RecordView& r) {
  appendDate(out, r);
  out += accounts.description;
  appendMonth(out, r.month());
  out += ' ';
  appendYear(out, r.year());
  out += "  ; ";
  out += recordName(ledger.fileName(), n);
  out += '\n';
  bool any = false;
  std::string amount;
  for (std::size_t k = 0; k < r.amounts(); ++k) {
    amount.clear();
    appendAmount(amount, accounts.credit ? -r.amount(k) : r.amount(k));
    if (amount == "0.00") continue;
    const std::string& account = accounts.names[k];
    // Two blanks at least end an account name; the amounts line up.
    const std::size_t used = account.size() - 4 + amount.size();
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

void exportJournal(const std::vector<const Ledger*>& ledgers, double latestYear, Output& output, Notes& notes) {
  output.write("; The books, written by homebooks export: income is taken from income:CATEGORY,\n"
               "; expenses go to expenses:CATEGORY, each month balanced against " +
               std::string(kAssetsAccount) + ".\n\n");
  for (const Ledger* ledger : ledgers) {
    const Accounts accounts = accountsOf(*ledger);
    RecordJudge judge(*ledger, latestYear);
    forEachUsedRecord(*ledger, [&](RecordNumber n, const RecordView& r) {
      const std::vector<RecordFinding> findings = judge.judge(n, r);
      if (std::string note = verdictNote(*ledger, n, findings, "written as a comment", "included"); !note.empty())
        notes.push_back(std::move(note));
      if (isUnsound(findings)) appendComment(output.text(), *ledger, n, r, findings);
      else appendTransaction(output.text(), *ledger, accounts, n, r);
    });
  }
}

}  // namespace hb::commands
