#include "commands/books.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "console/number_text.h"
#include "console/service_failure.h"
#include "commands/escape.h"

namespace hb::commands {
namespace {

const std::vector<MonthName>& monthNames() {
  static const std::vector<MonthName> names = [] {
    std::vector<MonthName> out;
    for (int m = 1; m <= kMonths; ++m) out.push_back(*MonthName::fromCode(std::to_string(m)));
    return out;
  }();
  return names;
}

}  // namespace

Ledger readLedger(const std::filesystem::path& directory, const LedgerKind& kind, Notes& notes) {
  Ledger ledger{kind, LedgerSnapshot(directory, kind.layout)};
  if (ledger.snapshot.missing())
    notes.push_back(std::string(kind.layout.fileName) + ": no such file in " + printable(directory.string()) +
                    ": an empty ledger");
  return ledger;
}

void refuseTorn(const Ledger& ledger) {
  const LedgerSnapshot& s = ledger.snapshot;
  if (!s.torn()) return;
  throw ServiceFailure(std::string(ledger.fileName()) + ": " + std::to_string(s.fileLength()) +
                       " bytes is not a whole number of " + std::to_string(s.layout().length) +
                       "-byte records; the file may be damaged (homebooks check says where)");
}

std::optional<int> monthIndex(const MonthName& month) {
  const auto& names = monthNames();
  for (int m = 0; m < kMonths; ++m)
    if (names[static_cast<std::size_t>(m)] == month) return m;
  return std::nullopt;
}

std::string monthText(const MonthName& month) { return printable(month.word()); }

void appendMonth(std::string& out, const MonthName& month) { appendPrintable(out, month.word()); }

std::string_view monthAbbreviation(int index) { return monthNames()[static_cast<std::size_t>(index)].text().substr(0, 3); }

// A year the program stored is a single widened, shown as the screens show
// it; any other value in its shortest digits.
std::string yearText(double year) {
  const bool inRange = std::isinf(year) || std::fabs(year) <= std::numeric_limits<float>::max();
  const bool single = inRange && static_cast<double>(static_cast<float>(year)) == year;
  if (!single) {
    char digits[32];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, year).ptr);
  }
  std::string text = plainNumber(static_cast<float>(year));
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// A whole year below ten million, as the years people keep are, takes the
// short way to the digits the plain number form gives it.
void appendYear(std::string& out, double year) {
  if (std::fabs(year) < 1e7 && year == std::trunc(year) && year != 0) {
    char digits[16];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, static_cast<long>(year)).ptr);
  } else {
    out += yearText(year);
  }
}

std::string recordName(const Ledger& ledger, std::uint64_t record) {
  return std::string(ledger.fileName()) + " record " + std::to_string(record);
}

}  // namespace hb::commands
