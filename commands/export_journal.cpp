// The records as a plain-text accounting journal: a transaction for each
// recorded month that a journal can date, a comment for every other.
#include <algorithm>
#include <array>
#include <cstring>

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
constexpr std::string_view kNothing = "$0.00";
constexpr const char* kCommodityDeclaration = "commodity $1000.00\n";

// A posting's account is indented by kIndent.
constexpr std::string_view kIndent = "    ";
constexpr std::string_view kIncomePrefix = "income:", kExpensePrefix = "expenses:";

constexpr std::size_t kLongestCategory = [] {
  std::size_t longest = 0;
  for (std::string_view name : kIncomeCategories) longest = std::max(longest, name.size());
  for (std::string_view name : kExpenseCategories) longest = std::max(longest, name.size());
  return longest;
}();

// A posting's account, indented, and the blanks up to where its amount
// begins at the latest (when the amount is one character) or at the
// earliest (two blanks after the longest account).
constexpr std::size_t kPostingRoom =
    kIndent.size() + std::max(kExpensePrefix.size() + kLongestCategory + 2, kAmountColumn);
// The most a sound amount takes as a posting shows it: below a hundred
// billion in size, its cents round to at most twelve whole digits, with
// the symbol, a sign and the two decimals.
constexpr std::size_t kSoundAmountRoom = 24;
static_assert(kLargestAmount <= 1e11 && 1 + 1 + 12 + 3 <= kSoundAmountRoom);

// "    expenses:Groceries" and the blanks after it, where its amount goes,
// and the field of the record it is read from. The line's beginning is
// made once and put with one move; its amount is written over the blanks
// where it ends at kAmountColumn, two blanks at least after the account.
class Posting {
 public:
  Posting(std::string_view prefix, std::string_view category, Field amount)
      : account_(prefix.size() + category.size()),
        earliest_(static_cast<std::ptrdiff_t>(kIndent.size() + account_ + 2)),
        amount_(amount) {
    line_.fill(' ');
    std::copy(category.begin(), category.end(), std::copy(prefix.begin(), prefix.end(), line_.begin() + kIndent.size()));
  }
  std::string_view account() const { return {line_.data() + kIndent.size(), account_}; }
  double amount(const RecordView& r) const { return numberIn(r.bytes(), amount_); }

  // The line with the amount shown, size bytes at shown, which holds
  // kSoundAmountRoom; returns its end.
  char* put(char* at, const char* shown, std::size_t size) const {
    std::memcpy(at, line_.data(), kPostingRoom);
    char* const amount =
        at + std::max(static_cast<std::ptrdiff_t>(kIndent.size() + kAmountColumn) - static_cast<std::ptrdiff_t>(size),
                      earliest_);
    std::memcpy(amount, shown, kSoundAmountRoom);
    amount[size] = '\n';
    return amount + size + 1;
  }

 private:
  std::array<char, kPostingRoom> line_;
  std::size_t account_;
  std::ptrdiff_t earliest_;  // where the amount goes after the least blanks
  Field amount_;
};

// What a ledger's transactions are made of: where its amounts go, and on
// which side (income is taken from its accounts, expenses put to theirs),
// and the words of a transaction's first line.
struct Accounts {
  std::vector<Posting> postings;  // one a category
  bool credit;
  // The date after its year with the words after it, a piece a month:
  // "-01-01 income JANUARY ".
  std::vector<ShortText> months;
  ShortText recordName;  // "  ; INCOME.REC record "
};

Accounts accountsOf(const Ledger& ledger) {
  const bool income = &ledger.kind == &kIncomeLedger;
  Accounts accounts{{}, income, {}, ShortText("  ; " + std::string(ledger.fileName()) + " record ")};
  for (std::size_t k = 0; k < ledger.kind.categories.size(); ++k)
    accounts.postings.emplace_back(income ? kIncomePrefix : kExpensePrefix, ledger.kind.categories[k],
                                   ledger.kind.layout.amounts[k]);
  for (int m = 1; m <= kMonths; ++m) {
    const char date[] = {'-', static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10), '-', '0', '1'};
    accounts.months.emplace_back(std::string(date, sizeof date) + (income ? " income " : " expenses ") +
                                 std::string(MonthName::fromCode(std::to_string(m))->word()) + " ");
  }
  return accounts;
}

const ShortText kBalancingLine(std::string(kIndent) + kAssetsAccount + "\n");

// A journal checked strictly names its commodity and every account it
// posts to before it uses them: all the ledgers' categories, and the
// account each month balances against.
std::string declarations(const std::vector<Accounts>& ledgers) {
  std::string out = kCommodityDeclaration;
  out += '\n';
  for (const Accounts& accounts : ledgers)
    for (const Posting& posting : accounts.postings) {
      out += "account ";
      out += posting.account();
      out += '\n';
    }
  out += "account ";
  out += kAssetsAccount;
  out += "\n\n";
  return out;
}

// The most a transaction takes: its first line (the date, the words, the
// month and year at their longest, the record's name) and a line for
// each amount and the balancing account, with the room each piece is
// copied in.
constexpr std::size_t kTransactionBytes = 256 + (std::size(kExpenseAmounts) + 1) * (kPostingRoom + kSoundAmountRoom + 64);
static_assert(kTransactionBytes <= RecordText::kRecordRoom);

// A posting for each amount that shows as more than kNothing, and the
// balancing account after them when there is one; returns their end.
char* putPostings(char* at, const Accounts& accounts, const RecordView& r) {
  char* const postings = at;
  for (const Posting& posting : accounts.postings) {
    const double amount = accounts.credit ? -posting.amount(r) : posting.amount(r);
    if (amount == 0) continue;  // kNothing, without writing it
    char shown[kAmountRoom + 1];
    shown[0] = kCommodity;
    const auto size = static_cast<std::size_t>(putAmount(shown + 1, amount) - shown);
    if (std::string_view(shown, size) == kNothing) continue;  // less than half a cent
    at = posting.put(at, shown, size);
  }
  if (at == postings) return at;
  std::memcpy(at, kBalancingLine.slot(), ShortText::kRoom);
  return at + kBalancingLine.size();
}

// YYYY-MM-01 of a sound record's year (1 to 9999) and month (0 for
// January), as its judge found them, the month and the year in words and
// the record's name; then its postings.
void putTransaction(RecordText& text, const Accounts& accounts, RecordNumber n, const RecordView& r, int month) {
  const auto year = static_cast<unsigned>(r.year());
  text.put([&](char* at) { return putFourDigits(at, year); });
  text.put(accounts.months[static_cast<std::size_t>(month)]);
  text.put([&](char* at) { return putWholeNumber(at, year); });
  text.put(accounts.recordName);
  text.putNumber(n);
  text.put('\n');
  text.put([&](char* at) { return putPostings(at, accounts, r); });
  text.put('\n');
}

// What makes the record unsound, then all its fields.
std::string comment(const Ledger& ledger, RecordNumber n, const RecordView& r, std::span<const RecordFinding> findings) {
  std::string out = "; " + recordName(ledger.fileName(), n) + ":";
  for (const RecordFinding& f : findings)
    if (f.kind == Soundness::Unsound) {
      out += ' ';
      out += f.what;
      out += ';';
    }
  out += " year " + yearText(r.year()) +
         ", month \"" + monthText(r.month()) + "\", amounts";
  for (std::size_t k = 0; k < r.amounts(); ++k) out += std::string(k > 0 ? ", " : " ") + amountText(r.amount(k));
  out += ", total " + amountText(r.total()) + "\n\n";
  return out;
}

}  // namespace

void exportJournal(const std::vector<const Ledger*>& ledgers, double latestYear, Output& output) {
  output.write("; The books, written by homebooks export: income is taken from income:CATEGORY,\n"
               "; expenses go to expenses:CATEGORY, each month balanced against " +
               std::string(kAssetsAccount) + ".\n\n");
  std::vector<Accounts> accounts;
  for (const Ledger* ledger : ledgers) accounts.push_back(accountsOf(*ledger));
  output.write(declarations(accounts));
  for (std::size_t i = 0; i < ledgers.size(); ++i) {
    const Ledger* ledger = ledgers[i];
    RecordJudge judge(*ledger, latestYear);
    forEachUsedRecord(*ledger, [&](RecordNumber n, const RecordView& r) {
      const std::span<const RecordFinding> findings = judge.judge(n, r);
      // Most records have no finding.
      if (!findings.empty()) noteVerdict(output, *ledger, n, findings, "written as a comment", "included");
      if (!findings.empty() && isUnsound(findings)) {
        output.write(comment(*ledger, n, r, findings));
      } else {
        putRecord(output, [&](RecordText& text) { putTransaction(text, accounts[i], n, r, *judge.month()); });
      }
    });
  }
}

}  // namespace hb
