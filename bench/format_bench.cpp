// What the money masks and the plain number form cost per call.
#include <benchmark/benchmark.h>

#include <array>

#include "console/conventions.h"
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

BENCHMARK_CAPTURE(moneyMask, amount, MoneyMask::Amount)->Name("money_mask/amount");
BENCHMARK_CAPTURE(moneyMask, total, MoneyMask::Total)->Name("money_mask/total");
BENCHMARK_CAPTURE(moneyMask, box, MoneyMask::Box)->Name("money_mask/box");
BENCHMARK(plainNumberForm)->Name("plain_number");

}  // namespace
}  // namespace hb::bench
