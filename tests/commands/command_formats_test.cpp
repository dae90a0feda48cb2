// The commands' own rules for money and for text from the record files:
// cents exactly as the money masks round them, bytes that cannot reach a
// terminal or break a format, and CSV read whole or a piece at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <cstdio>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "commands/csv_read.h"
#include "commands/escape.h"
#include "commands/money.h"
#include "commands/wording.h"
#include "tests/support/table_test.h"

namespace hb {
namespace {

using test::expectResultMatches;

// The screens round an amount with printf's "%.2f" of its exact value.
Cents printfCents(double amount) {
  char text[400];
  std::snprintf(text, sizeof text, "%.2f", amount);
  std::string digits(text);
  digits.erase(digits.find('.'), 1);
  return std::stoll(digits);
}

TEST(Cents, AreWhatTheMoneyMasksShow) {
  // Halves of a cent that a double holds exactly go to the even cent, as
  // printf rounds them; the single nearest to a typed amount shows as typed.
  expectResultMatches<double, std::optional<Cents>>(
      {{0.125, 12}, {0.375, 38}, {-0.125, -12}, {12.34f, 1234}, {0.005, 1}, {1.005, 100},
       {-0.001, 0}, {99999999999.99, 9999999999999}, {1e11, std::nullopt}, {-1e11, std::nullopt},
       {NAN, std::nullopt}, {INFINITY, std::nullopt}},
      centsOf);
  std::mt19937_64 random(12);
  for (int i = 0; i < 200000; ++i) {
    // Singles as the program stores them, and doubles of any bits, at
    // every size up to a hundred billion.
    const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-4, 11)(random));
    double amount = std::uniform_real_distribution<double>(-magnitude, magnitude)(random);
    if (i % 2 == 0) amount = static_cast<float>(amount);
    if (std::fabs(amount) >= kLargestAmount) continue;
    ASSERT_EQ(centsOf(amount), printfCents(amount)) << std::hexfloat << amount;
  }
}

TEST(Money, ShowsTwoDecimalsWithOrWithoutGrouping) {
  expectResultMatches<Cents, std::string>({{0, "0.00"}, {5, "0.05"}, {-50, "-0.50"}, {123456, "1,234.56"},
                                           {-100000000, "-1,000,000.00"}, {99999, "999.99"}},
                                          [](Cents c) { return moneyText(c, true); });
  // Sums of many amounts as well as one amount's cents, every count of digits.
  expectResultMatches<Cents, std::string>(
      {{0, "0.00"}, {7, "0.07"}, {-99, "-0.99"}, {123456, "1234.56"}, {-100000000, "-1000000.00"},
       {99999999, "999999.99"}, {-100000001, "-1000000.01"}, {99999999999999, "999999999999.99"}, {100000000000000, "1000000000000.00"},
       {std::numeric_limits<Cents>::max(), "92233720368547758.07"},
       {std::numeric_limits<Cents>::min(), "-92233720368547758.08"}},
      [](Cents c) { return moneyText(c, false); });
  expectResultMatches<double, std::string>(
      {{12.5, "12.50"}, {1e11, "100000000000.00"}, {-1e20, "-100000000000000000000.00"}, {NAN, "nan"},
       {-INFINITY, "-inf"}, {999999.99, "999999.99"}, {999999.996, "1000000.00"}, {999999.995, "999999.99"}, {-999999.994, "-999999.99"},
       {-0.004, "0.00"}, {0.004999, "0.00"}, {1000000.125, "1000000.12"}},
      amountText);
}

// Amounts of every size, below a million and past it, written as printf's
// "%.2f" writes their exact value, but for the sign of an amount that shows
// as nothing.
TEST(Money, WritesEveryAmountAsPrintfRoundsIt) {
  std::mt19937_64 random(34);
  for (int i = 0; i < 300000; ++i) {
    const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-4, 13)(random));
    double amount = std::uniform_real_distribution<double>(-magnitude, magnitude)(random);
    if (i % 3 == 0) amount = static_cast<float>(amount);
    if (i % 3 == 1) amount = std::round(amount * 200) / 200;  // halves of a cent, as typed
    char text[400];
    std::snprintf(text, sizeof text, "%.2f", amount);
    const std::string expected = std::string(text) == "-0.00" ? "0.00" : text;
    ASSERT_EQ(amountText(amount), expected) << std::hexfloat << amount;
  }
}

// An import tells a cell left as exported by the cents it reads back: only
// the very text amountText writes gives them.
TEST(Money, ReadsBackTheCentsOfTheTextItWritesAndOfNoOther) {
  expectResultMatches<std::string, std::optional<Cents>>(
      {{"1234.50", 123450}, {"-1234.50", -123450}, {"0.00", 0}, {"0.05", 5}, {"-0.05", -5},
       {"99999999999.99", 9999999999999}, {"-0.00", std::nullopt}, {"01.00", std::nullopt}, {"1.5", std::nullopt},
       {"1.500", std::nullopt}, {"+1.00", std::nullopt}, {" 1.00", std::nullopt}, {"1.00 ", std::nullopt},
       {"1,234.50", std::nullopt}, {"--1.00", std::nullopt}, {".50", std::nullopt}, {"1.-5", std::nullopt},
       {"100000000000.00", std::nullopt}, {"", std::nullopt}, {"nan", std::nullopt}},
      moneyCents);
  std::mt19937_64 random(21);
  for (int i = 0; i < 100000; ++i) {
    const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-4, 11)(random));
    const auto amount = static_cast<float>(std::uniform_real_distribution<double>(-magnitude, magnitude)(random));
    ASSERT_EQ(moneyCents(amountText(amount)), centsOf(amount)) << amountText(amount);
  }
}

// Years and record numbers of every count of digits, below ten thousand
// as nearly all are and past it.
TEST(Wording, GivesYearsInThePlainNumberFormAndRecordsByNumber) {
  expectResultMatches<double, std::string>(
      {{1, "1"}, {26, "26"}, {999, "999"}, {2026, "2026"}, {9999, "9999"}, {10000, "10000"}, {-5, "-5"},
       {2026.5, "2026.5"}, {1e7, "1e+07"}},
      yearText);
  expectResultMatches<std::uint64_t, std::string>(
      {{7, "INCOME.REC record 7"}, {10, "INCOME.REC record 10"}, {640, "INCOME.REC record 640"},
       {9999, "INCOME.REC record 9999"}, {10000, "INCOME.REC record 10000"}, {65536, "INCOME.REC record 65536"}},
      [](std::uint64_t n) { return recordName("INCOME.REC", n); });
}

TEST(Escaping, KeepsControlBytesFromTerminalsAndQuotesEachFormat) {
  expectResultMatches<std::string, std::string>(
      {{"MARCH", "MARCH"}, {"MAR\x1b[2J", "MAR\\x1B[2J"}, {std::string("A\0B", 3), "A\\x00B"},
       {"\\x41", "\\x5Cx41"}, {"\x7f\xe9", "\\x7F\\xE9"}},
      printable);
  expectResultMatches<std::string, std::string>(
      {{"Salary/wages", "Salary/wages"}, {"a,b", "\"a,b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
       {"two\nlines", "\"two\nlines\""}, {" MAY", "\" MAY\""}, {"", ""}},
      csvField);
  expectResultMatches<std::string, std::string>(
      {{"MAY", "\"MAY\""}, {"a\"b\\c", "\"a\\\"b\\\\c\""}, {"\x01", "\"\\u0001\""}}, jsonString);
  expectResultMatches<std::string, std::string>({{"<b>&'\"", "&lt;b&gt;&amp;&#39;&quot;"}}, htmlText);
}

using Rows = std::vector<std::tuple<std::size_t, std::vector<std::string>, std::string>>;

Rows rowsOf(CsvReader reader) {
  Rows rows;
  CsvRow row;
  while (reader.next(row)) rows.emplace_back(row.line, std::vector<std::string>(row.fields.begin(), row.fields.end()), row.fault);
  return rows;
}

// A source that gives at most step bytes a call, as a file read may.
CsvSource sourceOf(const std::string& text, std::size_t step) {
  return [&text, step, at = std::size_t{0}](std::span<char> out) mutable {
    const std::size_t n = std::min({step, out.size(), text.size() - at});
    std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(at), n, out.begin());
    at += n;
    return n;
  };
}

using Fields = std::vector<std::vector<std::string>>;

Fields fieldsOf(const std::string& text) {
  Fields fields;
  for (const auto& row : rowsOf(CsvReader(text))) fields.push_back(std::get<1>(row));
  return fields;
}

// The fields as the bytes that end them fall, eight bytes a step: blanks,
// controls and the other bytes below the comma inside a field, fields
// longer than a step, UTF-8, and a text that ends at every place in a step.
TEST(CsvFields, EndAtCommasAndLineEndsOnly) {
  expectResultMatches<std::string, Fields>(
      {{" a b ,\t!#$%&'()*+,\x7f\xc3\xa9\n", {{" a b ", "\t!#$%&'()*+", "\x7f\xc3\xa9"}}},
       {"123456789012345678,1234567,12345678\r\n,,", {{"123456789012345678", "1234567", "12345678"}, {"", "", ""}}},
       {"1.00,\"2,\"\"x\",3.00\r4", {{"1.00", "2,\"x", "3.00"}, {"4"}}},
       {"a\"b,c", {{"a\"b", "c"}}}, {"1,22,333,4444,55555,666666,7777777", {{"1", "22", "333", "4444", "55555", "666666", "7777777"}}},
       {"x,12345678901234567", {{"x", "12345678901234567"}}}, {"x,1234567890123456,", {{"x", "1234567890123456", ""}}}},
      fieldsOf);
}

// Rows of every kind, each put across the end of the reader's first piece
// at every place in turn by the line before them: a row cut there is read
// again whole, a CRLF cut between its bytes is one line end.
TEST(CsvPieces, GiveTheRowsOfTheWholeText) {
  const std::string rows =
      "\xEF\xBB\xBF" "a,\"b,\"\"c\"\"\r\nd\",e\r\n\"f\r\ng\"x,h\rin\"ch,\n,,\r\n\"never closed";
  const std::size_t piece = 64 * 1024;
  for (std::size_t cut = piece - rows.size() - 1; cut <= piece + 1; ++cut) {
    const std::string text = std::string(cut - 1, 'z') + "\n" + rows.substr(3);
    ASSERT_EQ(rowsOf(CsvReader(sourceOf(text, 4096))), rowsOf(CsvReader(text))) << "cut at " << cut;
  }
  const std::string longField = "1,\"" + std::string(3 * piece, 'q') + "\"\"\",2\r\n3\n";
  for (const std::string& text : {rows, longField})
    EXPECT_EQ(rowsOf(CsvReader(sourceOf(text, 1000))), rowsOf(CsvReader(text)));
}

}  // namespace
}  // namespace hb
