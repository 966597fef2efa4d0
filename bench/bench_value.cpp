// Per-record costs of the value layer: STR and stored-field reads as index keys and
// field writes use them, date texts, comparison and variable lookup.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "services/value/compare.h"
#include "services/value/date.h"
#include "services/value/number.h"
#include "services/value/picture.h"
#include "services/vars/vars.h"

namespace {

using namespace kova;

// Prices from 0.00 to 999.99 in a scattered but repeatable order: i = 13 gives 102947 % 100000 =
// 2947, so 29.47. The callers mask their index with 4095, so the count has to stay 4096.
std::vector<double> sample_prices() {
  std::vector<double> v;
  for (int i = 0; i < 4096; ++i) v.push_back((i * 7919 % 100000) / 100.0);
  return v;
}

void BM_StrPrice(benchmark::State& state) {
  const auto prices = sample_prices();
  size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index from 4095 back to 0 without a division in the timed loop.
    benchmark::DoNotOptimize(number::str(prices[i++ & 4095], 10, 2));
  }
}
BENCHMARK(BM_StrPrice);

void BM_StrInteger(benchmark::State& state) {
  int64_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(number::str(static_cast<double>(++n), 7, 0));
}
BENCHMARK(BM_StrInteger);

void BM_ParseField(benchmark::State& state) {
  std::vector<std::string> texts;
  // The texts are formatted before the loop, so only the parsing is timed.
  for (double p : sample_prices()) texts.push_back(number::str(p, 10, 2));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(number::parse_field(texts[i++ & 4095]));
}
BENCHMARK(BM_ParseField);

void BM_RoundHalfAway(benchmark::State& state) {
  const auto prices = sample_prices();
  size_t i = 0;
  // The factor leaves more than two decimals to round: 29.47 * 1.0625 is 31.311875.
  for (auto _ : state) benchmark::DoNotOptimize(number::round_half_away(prices[i++ & 4095] * 1.0625, 2));
}
BENCHMARK(BM_RoundHalfAway);

void BM_Dtos(benchmark::State& state) {
  DayNumber d = date::from_ymd(1993, 3, 15);
  // Stepping the day gives each call a different date to format.
  for (auto _ : state) benchmark::DoNotOptimize(date::dtos(d++));
}
BENCHMARK(BM_Dtos);

void BM_TransformThousands(benchmark::State& state) {
  const Value n = Value::num(1234567);
  for (auto _ : state) benchmark::DoNotOptimize(picture::transform(n, "999,999,999"));
}
BENCHMARK(BM_TransformThousands);

void BM_CompareTextExactOff(benchmark::State& state) {
  // The right text is a prefix of the left, so no mismatch within its five letters can end the
  // comparison early.
  const Value a = Value::chr("SMITH AND SONS      "), b = Value::chr("SMITH");
  for (auto _ : state) benchmark::DoNotOptimize(compare::compare(a, b, false));
}
BENCHMARK(BM_CompareTextExactOff);

void BM_VarsFind(benchmark::State& state) {
  Vars vars;
  // The name sought is declared after these sixty, and two frames are pushed above it before the
  // lookups start.
  for (int i = 0; i < 60; ++i) vars.declare_public("D_VAR" + std::to_string(i));
  vars.declare_public("D_DBLOC");
  vars.push_frame();
  vars.declare_private("XTEMP1");
  vars.push_frame();
  // Arg 0 looks the name up as declared, Arg 1 in lower case.
  for (auto _ : state) benchmark::DoNotOptimize(vars.find(state.range(0) ? "d_dbloc" : "D_DBLOC"));
}
BENCHMARK(BM_VarsFind)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
