// What the money masks and the plain number form cost per call, each beside
// the C++ library's bare conversion of the same numbers, which each form
// does once and then lays out.
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "forms/conventions.h"
#include "console/number_text.h"

namespace hb::bench {
namespace {

// Amounts as a ledger holds them: cents, thousands, a negative correction, a
// value too wide for its mask.
constexpr std::array<double, 4> kAmounts = {12.34, 1234.5, -250.0, 12345678.9};
constexpr std::array<float, 4> kPlainNumbers = {1995.0f, 2000.0f, 12.34f, -7.5f};

void moneyMask(benchmark::State& state, MoneyMask mask) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(formatMoney(kAmounts[i], mask));
    i = (i + 1) % kAmounts.size();
  }
}

void plainNumberForm(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(plainNumber(kPlainNumbers[i]));
    i = (i + 1) % kPlainNumbers.size();
  }
}

// The digits of a mask: the magnitude rounded to cents.
void centsDigits(benchmark::State& state) {
  std::size_t i = 0;
  char text[400];
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%.2f", std::fabs(kAmounts[i])));
    benchmark::ClobberMemory();
    i = (i + 1) % kAmounts.size();
  }
}

// The digits of the plain number form: the shortest that read back exactly.
void shortestDigits(benchmark::State& state) {
  std::size_t i = 0;
  char text[48];
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::to_chars(text, text + sizeof text, std::fabs(kPlainNumbers[i])));
    benchmark::ClobberMemory();
    i = (i + 1) % kPlainNumbers.size();
  }
}

BENCHMARK_CAPTURE(moneyMask, amount, MoneyMask::Amount)->Name("money_mask/amount");
BENCHMARK_CAPTURE(moneyMask, total, MoneyMask::Total)->Name("money_mask/total");
BENCHMARK_CAPTURE(moneyMask, box, MoneyMask::Box)->Name("money_mask/box");
BENCHMARK(centsDigits)->Name("money_mask/ref:snprintf");
BENCHMARK(plainNumberForm)->Name("plain_number");
BENCHMARK(shortestDigits)->Name("plain_number/ref:to_chars");

}  // namespace
}  // namespace hb::bench
