// Random keys over a source whose rows a user function hides, shows and appends at
// random: the browser never stays on the end-of-file position or a hidden row while
// there are rows to show, and the highlighted row is always the current record.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "services/forms/browse_source_rows.h"
#include "services/forms/dbedit.h"
#include "services/keys/key_codes.h"
#include "services/keys/keyboard.h"
#include "services/screen/headless_terminal.h"
#include "services/screen/screen.h"

namespace kova {
namespace {

TEST(DbeditRandom, RandomKeysAndChangingRowsKeepTheGridOnTheCurrentRecord) {
  VirtualClock clock{LocalTime{2026, 12, 22, 9, 0, 0, 0}};
  HeadlessTerminal term{clock};
  Screen screen;
  Keyboard keys{term, clock};
  term.attach(screen);
  screen.setcolor("W+/N,N/W");
  uint32_t seed = 4242;
  auto next = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  const int key_pool[] = {
      key::kUp,   key::kDown, key::kPgUp,     key::kPgDn,    key::kCtrlPgUp, key::kCtrlPgDn,  key::kLeft, key::kRight,
      key::kHome, key::kEnd,  key::kCtrlHome, key::kCtrlEnd, key::kCtrlLeft, key::kCtrlRight, 'h',        'a',
      's',        'r'};
  for (int round = 0; round < 100; ++round) {
    std::vector<RowsBrowseSource::Row> rows;
    const int n = static_cast<int>(next(30));
    for (int i = 1; i <= n; ++i) {
      std::string name = "K" + std::to_string(i);
      name.resize(8, ' ');
      rows.push_back({Value::chr(name), Value::num(i, 4, 0)});
    }
    RowsBrowseSource src(std::move(rows));
    for (int i = 1; i <= n; ++i) src.set_hidden(i, next(4) == 0);
    const int top = static_cast<int>(next(10)), left = static_cast<int>(next(40));
    const int bottom = top + 1 + static_cast<int>(next(12)), right = left + static_cast<int>(next(40));
    DbeditStyle style;
    if (next(2)) style.heading_sep = "=";
    if (next(2)) style.footing_sep = "-";
    DbeditUserFunction udf = [&](int mode, int column) -> int {
      EXPECT_GE(column, 1);
      EXPECT_LE(column, 2);
      if (mode == dbedit_mode::kIdle) {
        // Rows to show, so the pointer is on one of them and it is highlighted.
        EXPECT_FALSE(src.eof()) << round;
        EXPECT_FALSE(src.rows().empty());
        const std::string name = src.rows()[static_cast<size_t>(src.recno() - 1)][0].text();
        const int row = screen.row();
        // Wide enough for both columns (8 + 1 + 4): the cursor's row shows the record.
        if (right - left + 1 >= 13) {
          EXPECT_EQ(screen.text(row, left, 8), name) << round;
        }
        EXPECT_EQ(screen.cell(row, left).attr & 0xF0, 0x70) << round;
      }
      if (mode != dbedit_mode::kException) return dbedit_result::kContinue;
      switch (keys.lastkey()) {
        case 'h': src.set_hidden(src.recno(), true); return dbedit_result::kRepaint;
        case 's':
          for (int i = 1; i <= static_cast<int>(src.rows().size()); ++i) src.set_hidden(i, false);
          return dbedit_result::kContinue;
        case 'a':
          src.append({Value::chr("NEW     "), Value::num(0, 4, 0)});
          src.goto_record(static_cast<long>(src.rows().size()));
          return dbedit_result::kRepaint;
        case 'r': src.goto_record(1 + static_cast<long>(next(40))); return next(2) ? 1 : 2;
        default: return dbedit_result::kQuit;
      }
    };
    ScriptedKeys& script = term.script();
    for (uint32_t i = 20 + next(60); i > 0; --i) script.key(key_pool[next(sizeof key_pool / sizeof key_pool[0])]);
    script.key(key::kEsc);
    dbedit(screen, keys, src, top, left, bottom, right, {{"KEY", src.column(0)}, {"N", src.column(1)}}, udf, style);
    EXPECT_TRUE(script.exhausted());
  }
}

}  // namespace
}  // namespace kova
