// The memo editor and the table browser on large inputs: keys typed into a 100 KB text
// (at the end, and inside one long paragraph) and paging through 100000 rows.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "services/forms/browse_source_rows.h"
#include "services/forms/dbedit.h"
#include "services/forms/memoedit.h"
#include "services/keys/key_codes.h"
#include "services/keys/keyboard.h"
#include "services/screen/headless_terminal.h"
#include "services/screen/screen.h"

namespace kova {
namespace {

struct Harness {
  VirtualClock clock{LocalTime{2026, 12, 22, 9, 0, 0, 0}};
  HeadlessTerminal term{clock};
  Screen screen;
  Keyboard keys{term, clock};
  Harness() { term.attach(screen); }
};

std::string typed_keys(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += (i % 70 == 69) ? '\r' : static_cast<char>('a' + i % 26);
  return s;
}

// state.range(0): 0 types at the end of 100 KB of short lines, 1 in the middle of a
// single 100 KB paragraph.
void BM_MemoeditTyping(benchmark::State& state) {
  const bool one_paragraph = state.range(0) == 1;
  std::string text;
  while (text.size() < 102400) text += one_paragraph ? "word " : "A line of a long memo, with some words.\r\n";
  const std::string keys = typed_keys(4000);
  Harness h;
  bool insert = true;
  MemoeditOptions opt;
  opt.insert_mode = &insert;
  opt.start_line = one_paragraph ? 800 : 100000;
  for (auto _ : state) {
    h.keys.keyboard(keys + "\x17");
    auto r = memoedit(h.screen, h.keys, text, 1, 0, 22, 79, opt);
    benchmark::DoNotOptimize(r.text.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(keys.size()));
}
BENCHMARK(BM_MemoeditTyping)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DbeditPaging(benchmark::State& state) {
  std::vector<RowsBrowseSource::Row> rows;
  for (int i = 0; i < 100000; ++i) rows.push_back({Value::chr("ROW " + std::to_string(i)), Value::num(i, 8, 0)});
  RowsBrowseSource src(std::move(rows));
  Harness h;
  std::string pages(1000, static_cast<char>(key::kPgDn));
  for (auto _ : state) {
    src.go_top();
    h.keys.keyboard(pages + "\x1b");
    dbedit(h.screen, h.keys, src, 2, 1, 21, 78, {{"NAME", src.column(0)}, {"N", src.column(1)}});
    benchmark::DoNotOptimize(src.recno());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}
BENCHMARK(BM_DbeditPaging)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kova

BENCHMARK_MAIN();
