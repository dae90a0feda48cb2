// The records as a plain-text accounting journal: a transaction for each
// recorded month that a journal can date, a comment for every other.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "commands/escape.h"
#include "commands/export.h"
#include "commands/money.h"

namespace hb::commands {
namespace {

// Where the amounts end, counted from the account's first character.
constexpr std::size_t kAmountColumn = 40;

// Where a ledger's amounts go, and on which side.
struct Accounts {
  const char* parent;
  bool credit;  // income is taken from its accounts
  const char* description;
};

Accounts accountsOf(const Ledger& ledger) {
  return &ledger.kind == &kIncomeLedger ? Accounts{"income", true, "income"}
                                        : Accounts{"expenses", false, "expenses"};
}

// Why a record cannot be a transaction, or nothing when it can.
std::string undatable(const RecordView& r) {
  const double year = r.year();
  if (!(year >= 1 && year <= 9999 && year == std::trunc(year))) return "year " + yearText(year) + " cannot be a date";
  if (!monthIndex(r.month())) return "month \"" + monthText(r.month()) + "\" is no month word";
  for (std::size_t k = 0; k < r.amounts(); ++k)
    if (!std::isfinite(r.amount(k))) return "amount " + std::to_string(k + 1) + " is " + amountText(r.amount(k));
  return "";
}

std::string dateOf(const RecordView& r) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-01", static_cast<int>(r.year()), *monthIndex(r.month()) + 1);
  return text;
}

void writeTransaction(std::string& out, const Ledger& ledger, RecordNumber n, const RecordView& r) {
  const Accounts accounts = accountsOf(ledger);
  out += dateOf(r) + " " + accounts.description + " " + monthText(r.month()) + " " + yearText(r.year()) + "  ; " +
         recordName(ledger, static_cast<std::uint64_t>(n)) + "\n";
  bool any = false;
  for (std::size_t k = 0; k < r.amounts(); ++k) {
    const std::string amount = amountText(accounts.credit ? -r.amount(k) : r.amount(k));
    if (amount == "0.00") continue;
    std::string account = std::string(accounts.parent) + ":" + std::string(ledger.kind.categories[k]);
    // Two blanks at least end an account name; the amounts line up.
    const std::size_t blanks = std::max<std::size_t>(2, kAmountColumn - std::min(kAmountColumn, account.size() + amount.size()));
    out += "    " + account + std::string(blanks, ' ') + amount + "\n";
    any = true;
  }
  if (any) out += std::string("    ") + kAssetsAccount + "\n";
  out += "\n";
}

void writeComment(std::string& out, const Ledger& ledger, RecordNumber n, const RecordView& r,
                  const std::string& why) {
  out += "; " + recordName(ledger, static_cast<std::uint64_t>(n)) + ": " + why + "; year " + yearText(r.year()) +
         ", month \"" + monthText(r.month()) + "\", amounts";
  for (std::size_t k = 0; k < r.amounts(); ++k) out += std::string(k > 0 ? ", " : " ") + amountText(r.amount(k));
  out += "\n\n";
}

}  // namespace

std::string exportJournal(const std::vector<const Ledger*>& ledgers, Notes& notes) {
  std::string out = "; The books, written by homebooks export: income is taken from income:CATEGORY,\n"
                    "; expenses go to expenses:CATEGORY, each month balanced against " +
                    std::string(kAssetsAccount) + ".\n\n";
  for (const Ledger* ledger : ledgers) {
    for (RecordNumber n = 1; n <= ledger->snapshot.records(); ++n) {
      const RecordView r = ledger->snapshot.record(n);
      if (r.free()) continue;
      if (const std::string why = undatable(r); !why.empty()) {
        writeComment(out, *ledger, n, r, why);
        notes.push_back(recordName(*ledger, static_cast<std::uint64_t>(n)) + ": " + why + ": written as a comment");
      } else {
        writeTransaction(out, *ledger, n, r);
      }
    }
  }
  return out;
}

}  // namespace hb::commands
