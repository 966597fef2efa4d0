// Index-key evaluation speed: the keys the log's tables are built on, evaluated
// per record over an in-memory record, reported as evaluations per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "services/expr/context.h"
#include "services/expr/expression.h"
#include "services/expr/functions.h"
#include "services/expr/record_fields.h"
#include "services/value/error_system.h"
#include "services/vars/vars.h"

namespace {

using namespace kova;

// A record with the shapes of the log's key fields, with a few rows to cycle through
// so that no two consecutive evaluations see the same bytes.
struct KeyBench {
  KeyBench() : ctx(vars, funcs, errors, &fields) {
    fields.open(1, "B",
                {{"LOG", 'C', 12, 0},
                 {"SHIPNAME", 'C', 30, 0},
                 {"PHONE", 'C', 14, 0},
                 {"VENDOR", 'C', 10, 0},
                 {"DESC", 'C', 30, 0},
                 {"SHIPDATE", 'D', 8, 0},
                 {"PRICE", 'N', 10, 2}});
  }
  void row(int i) {
    fields.set(1, "LOG", std::to_string(100000 + i));
    fields.set(1, "PHONE", i % 3 == 0 ? std::string("555-") + std::to_string(1000 + i) : "123");
    fields.set(1, "VENDOR", "VEND" + std::to_string(i % 50));
    fields.set(1, "DESC", "WIDGET NUMBER " + std::to_string(i));
    fields.set(1, "SHIPDATE", "2024031" + std::to_string(i % 10));
  }

  Vars vars;
  Functions funcs;
  ErrorSystem errors;
  RecordFields fields;
  ExprContext ctx;
};

void run_key(benchmark::State& state, const char* text) {
  KeyBench b;
  b.row(static_cast<int>(state.range(0)));
  const Expression e = Expression::compile(text);
  std::string key;
  key.reserve(64);
  for (auto _ : state) {
    e.eval_to_key(b.ctx, key);
    benchmark::DoNotOptimize(key.data());
  }
  state.counters["evals_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_KeyPlainField(benchmark::State& state) { run_key(state, "LOG"); }
void BM_KeyPhoneDigits(benchmark::State& state) { run_key(state, "RIGHT(space(4)+RTRIM(PHONE),4)"); }
void BM_KeyVendorDesc(benchmark::State& state) { run_key(state, "VENDOR+DESC"); }
void BM_KeyShipDate(benchmark::State& state) { run_key(state, "DTOS(SHIPDATE)"); }

// A filter condition evaluated to a Value, for comparison with the key path.
void BM_EvalCondition(benchmark::State& state) {
  KeyBench b;
  b.row(3);
  const Expression e = Expression::compile("PRICE > 100 .AND. \"555\" $ PHONE");
  for (auto _ : state) benchmark::DoNotOptimize(e.eval(b.ctx));
  state.counters["evals_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CompilePrinterCode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Expression::compile("CHR(27)+CHR(38)+CHR(108)+CHR(49)+CHR(79)"));
}

BENCHMARK(BM_KeyPlainField)->Arg(0)->Arg(3);
BENCHMARK(BM_KeyPhoneDigits)->Arg(0)->Arg(3);
BENCHMARK(BM_KeyVendorDesc)->Arg(0);
BENCHMARK(BM_KeyShipDate)->Arg(0);
BENCHMARK(BM_EvalCondition);
BENCHMARK(BM_CompilePrinterCode);

}  // namespace

BENCHMARK_MAIN();
