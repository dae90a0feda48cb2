#include "commands/wording.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "commands/digit_pairs.h"
#include "commands/escape.h"
#include "console/number_text.h"

namespace hb {
namespace {

// A whole year of up to seven digits, as years mostly are: the plain number
// form shows its digits alone, which to_chars gives at a fraction of the cost.
// Below 1e7 the conversion to a whole number is exact and defined, and
// cheaper than trunc's call.
bool wholeDigits(double year) {
  return std::fabs(year) < 1e7 && static_cast<double>(static_cast<long>(year)) == year && year != 0;
}

const std::vector<MonthName>& monthNames() {
  static const std::vector<MonthName> names = [] {
    std::vector<MonthName> out;
    for (int m = 1; m <= kMonths; ++m) out.push_back(*MonthName::fromCode(std::to_string(m)));
    return out;
  }();
  return names;
}

}  // namespace

std::optional<int> monthIndex(const MonthName& month) { return monthIndex(month.text()); }

std::string monthText(const MonthName& month) { return printable(month.word()); }

std::string_view monthAbbreviation(int index) { return monthNames()[static_cast<std::size_t>(index)].text().substr(0, 3); }

// A year the program stored is a single widened, shown as the screens show
// it; any other value in its shortest digits.
std::string yearText(double year) {
  if (wholeDigits(year)) {
    std::string text;
    appendYear(text, year);
    return text;
  }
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
  char text[kYearRoom];
  out.append(text, putYear(text, year));
}

// A whole year from 1 to 9999, as nearly every year is, is its digits,
// worked out without the plain number form's test.
char* putYear(char* at, double year) {
  if (isYearOfMonths(year)) return putWholeNumber(at, static_cast<std::uint64_t>(year));
  if (wholeDigits(year)) return std::to_chars(at, at + kYearRoom, static_cast<long>(year)).ptr;
  const std::string text = yearText(year);
  return std::copy_n(text.begin(), std::min(text.size(), kYearRoom), at);
}

char* putFourDigits(char* at, unsigned n) {
  std::memcpy(at, kDigitPairs + 2 * (n / 100), 2);
  std::memcpy(at + 2, kDigitPairs + 2 * (n % 100), 2);
  return at + 4;
}

// Below ten thousand, as nearly every year and record number is, the
// digits are put a pair at a time, by their count.
char* putWholeNumber(char* at, std::uint64_t n) {
  if (n >= 10000) return std::to_chars(at, at + 20, n).ptr;
  const auto v = static_cast<unsigned>(n);
  if (v >= 1000) return putFourDigits(at, v);
  if (v >= 100) {
    *at = static_cast<char>('0' + v / 100);
    std::memcpy(at + 1, kDigitPairs + 2 * (v % 100), 2);
    return at + 3;
  }
  if (v >= 10) {
    std::memcpy(at, kDigitPairs + 2 * v, 2);
    return at + 2;
  }
  *at = static_cast<char>('0' + v);
  return at + 1;
}

std::string recordName(std::string_view fileName, std::uint64_t record) {
  std::string name;
  appendRecordName(name, fileName, record);
  return name;
}

// Written in place after the file name: one growth of out, not three
// appends, for the name every note of a record begins with.
void appendRecordName(std::string& out, std::string_view fileName, std::uint64_t record) {
  const std::size_t at = out.size();
  out.resize(at + fileName.size() + kRecordNameRoom);
  out.resize(static_cast<std::size_t>(putRecordName(out.data() + at, fileName, record) - out.data()));
}

char* putRecordName(char* at, std::string_view fileName, std::uint64_t record) {
  constexpr std::string_view kRecord = " record ";
  at = std::copy(fileName.begin(), fileName.end(), at);
  return putWholeNumber(std::copy(kRecord.begin(), kRecord.end(), at), record);
}

std::string counted(std::uint64_t n, std::string_view one, std::string_view many) {
  if (n == 1) return "1 " + std::string(one);
  return std::to_string(n) + " " + (many.empty() ? std::string(one) + "s" : std::string(many));
}

std::string noSuchFile(std::string_view fileName, const std::filesystem::path& books, std::string_view consequence) {
  return std::string(fileName) + ": no such file in " + printable(books.string()) + ": " + std::string(consequence);
}

}  // namespace hb
