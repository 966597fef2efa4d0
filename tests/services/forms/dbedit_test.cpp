// The table browser through a headless screen and key scripts: layout, highlight,
// paging over many rows, horizontal scrolling, the user function's modes and results.
#include "services/forms/dbedit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "services/forms/browse_source_rows.h"
#include "services/keys/key_codes.h"
#include "services/keys/keyboard.h"
#include "services/screen/headless_terminal.h"
#include "services/screen/screen.h"

namespace kova {
namespace {

constexpr uint8_t kStd = 0x0F;      // W+/N
constexpr uint8_t kEnh = 0x70;      // N/W
constexpr uint8_t kCellEnh = 0x78;  // N/W with the bright bit: the current cell

std::string name_of(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "R%03d", i);
  return buf;
}

// Rows "R001".."Rnnn" with a numeric column 5 wide.
RowsBrowseSource numbered(int n) {
  std::vector<RowsBrowseSource::Row> rows;
  for (int i = 1; i <= n; ++i) rows.push_back({Value::chr(name_of(i)), Value::num(i * 10, 5, 0)});
  return RowsBrowseSource(std::move(rows));
}

struct Call {
  int mode, column, key;
  long recno;
  bool eof;
};

struct DbeditTest : ::testing::Test {
  VirtualClock clock{LocalTime{2026, 12, 22, 9, 0, 0, 0}};
  HeadlessTerminal term{clock};
  Screen screen;
  Keyboard keys{term, clock};
  ScriptedKeys& script = term.script();
  std::vector<Call> calls;

  DbeditTest() {
    term.attach(screen);
    screen.setcolor("W+/N,N/W");
  }
  std::string shown(int row, int col, int len) const { return term.text(row, col, len); }
  uint8_t attr(int row, int col) const { return term.cell(row, col).attr; }
  std::vector<BrowseColumn> columns_of(const RowsBrowseSource& src, std::vector<std::string> names) {
    std::vector<BrowseColumn> cols;
    for (size_t i = 0; i < names.size(); ++i) cols.push_back({names[i], src.column(i)});
    return cols;
  }
  // A user function that records every call, ends on Esc and continues otherwise.
  DbeditUserFunction recorder(BrowseSource& src) {
    return [this, &src](int mode, int column) {
      calls.push_back({mode, column, keys.lastkey(), src.recno(), src.eof()});
      if (mode == dbedit_mode::kException && keys.lastkey() == key::kEsc) return dbedit_result::kQuit;
      return dbedit_result::kContinue;
    };
  }
};

TEST_F(DbeditTest, DrawsHeadingsSeparatorsAndHighlightsTheCurrentRowAndCell) {
  auto src = numbered(3);
  DbeditStyle style;
  style.headings = {"NAME", "QTY;UNITS"};
  style.heading_sep = "\xC4\xD2\xC4";
  style.column_sep = " \xBA ";
  style.footing_sep = "\xC4\xD0\xC4";
  bool checked = false;
  script.at_wait([&] {
    // Two heading rows, the rule, data from row 8; the NAME column is 4 wide.
    EXPECT_EQ(shown(5, 10, 14), "NAME   QTY    ");
    EXPECT_EQ(shown(6, 10, 14), "       UNITS  ");
    EXPECT_EQ(shown(7, 10, 14), "\xC4\xC4\xC4\xC4\xC4\xD2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4");
    EXPECT_EQ(shown(8, 10, 12), "R001 \xBA    10");
    EXPECT_EQ(shown(10, 10, 12), "R003 \xBA    30");
    EXPECT_EQ(shown(11, 10, 12), "     \xBA      ");  // separators run down to the last row
    EXPECT_EQ(shown(12, 10, 8), "\xC4\xC4\xC4\xC4\xC4\xD0\xC4\xC4");
    EXPECT_EQ(attr(8, 10), kCellEnh);
    EXPECT_EQ(attr(8, 17), kEnh);
    EXPECT_EQ(attr(8, 14), kStd);  // separators keep the standard colour
    EXPECT_EQ(attr(9, 10), kStd);
    EXPECT_EQ(term.cursor_row(), 8);
    EXPECT_EQ(term.cursor_col(), 10);
  });
  script.keys({key::kDown, key::kRight});
  script.at_wait([&] {
    checked = true;
    EXPECT_EQ(attr(9, 10), kEnh);
    EXPECT_EQ(attr(9, 17), kCellEnh);
    EXPECT_EQ(attr(8, 10), kStd);
    EXPECT_EQ(term.cursor_col(), 17);
  });
  script.key(key::kEsc);
  dbedit(screen, keys, src, 5, 10, 12, 40, columns_of(src, {"NAME", "QTY"}), {}, style);
  EXPECT_TRUE(checked);
  EXPECT_EQ(src.recno(), 2);
}

TEST_F(DbeditTest, WithoutUserFunctionEnterEndsAndOtherKeysAreIgnored) {
  auto src = numbered(3);
  script.keys({'x', key::kF1 - 30, key::kDown, key::kEnter});
  dbedit(screen, keys, src, 0, 0, 10, 79, columns_of(src, {"NAME"}));
  EXPECT_EQ(src.recno(), 2);
  EXPECT_TRUE(script.exhausted());
}

TEST_F(DbeditTest, PagesThroughFiveHundredRowsAndReportsBothEnds) {
  auto src = numbered(500);
  // Window rows 2..11: one heading row, eight data rows, no rules -> rows 3..10 data
  // and row 11 the ninth.
  auto probe = [&](long recno, int row) {
    script.at_wait([&, recno, row] {
      EXPECT_EQ(src.recno(), recno);
      EXPECT_EQ(shown(row, 0, 4), name_of(static_cast<int>(recno)));
      EXPECT_EQ(attr(row, 0), kCellEnh);
    });
  };
  probe(1, 3);
  script.key(key::kUp);  // top hit
  probe(1, 3);
  script.key(key::kPgDn);
  probe(10, 3);  // a page of nine rows further, on the same row
  script.keys({key::kDown, key::kDown});
  probe(12, 5);
  script.key(key::kPgUp);
  probe(3, 5);
  script.key(key::kPgUp);
  probe(1, 3);
  script.key(key::kCtrlPgDn);
  probe(500, 11);
  script.at_wait([&] { EXPECT_EQ(shown(3, 0, 4), "R492"); });
  script.key(key::kDown);  // bottom hit
  probe(500, 11);
  script.key(key::kPgDn);  // bottom hit again
  script.key(key::kCtrlPgUp);
  probe(1, 3);
  script.key(key::kEsc);
  dbedit(screen, keys, src, 2, 0, 11, 79, columns_of(src, {"NAME", "QTY"}), recorder(src));

  std::vector<int> hits;
  for (const auto& c : calls)
    if (c.mode == dbedit_mode::kTop || c.mode == dbedit_mode::kBottom) hits.push_back(c.mode);
  EXPECT_EQ(hits, (std::vector<int>{1, 2, 2}));
  for (const auto& c : calls) {
    // During a bottom hit the pointer stands on the end-of-file position.
    if (c.mode == dbedit_mode::kBottom) {
      EXPECT_TRUE(c.eof);
      EXPECT_EQ(c.recno, 501);
    }
    if (c.mode == dbedit_mode::kTop) {
      EXPECT_EQ(c.recno, 1);
    }
  }
  EXPECT_EQ(calls.back().mode, dbedit_mode::kException);
  EXPECT_EQ(calls.back().key, key::kEsc);
}

TEST_F(DbeditTest, ScrollsHorizontallyOverFortyColumns) {
  // Columns C01..C40, each 5 wide, one blank apart: 13 fit in 80 columns.
  std::vector<RowsBrowseSource::Row> rows(3);
  std::vector<std::string> names;
  for (int c = 1; c <= 40; ++c) {
    char head[16], val[32];
    std::snprintf(head, sizeof head, "C%02d", c);
    names.push_back(head);
    for (int r = 0; r < 3; ++r) {
      std::snprintf(val, sizeof val, "%d-%03d", r + 1, c);
      rows[static_cast<size_t>(r)].push_back(Value::chr(val));
    }
  }
  RowsBrowseSource src(std::move(rows));
  script.at_wait([&] {
    EXPECT_EQ(shown(0, 0, 12), "C01   C02   ");
    EXPECT_EQ(shown(0, 72, 8), "C13     ");
  });
  for (int i = 0; i < 13; ++i) script.key(key::kRight);
  script.at_wait([&] {
    // Column 14 came in on the right; the grid moved one column.
    EXPECT_EQ(shown(0, 0, 3), "C02");
    EXPECT_EQ(shown(0, 72, 3), "C14");
    EXPECT_EQ(shown(1, 72, 5), "1-014");
    EXPECT_EQ(attr(1, 72), kCellEnh);
  });
  script.key(key::kCtrlEnd);
  script.at_wait([&] {
    EXPECT_EQ(shown(0, 72, 3), "C40");
    EXPECT_EQ(shown(0, 0, 3), "C28");
  });
  script.key('q');  // a key exception reports the column
  script.key(key::kHome);
  script.at_wait([&] { EXPECT_EQ(attr(1, 0), kCellEnh); });
  script.key(key::kCtrlLeft);
  script.at_wait([&] {
    EXPECT_EQ(shown(0, 0, 3), "C27");
    EXPECT_EQ(attr(1, 6), kCellEnh);  // C28 is still current, one column in
  });
  script.key(key::kCtrlHome);
  script.at_wait([&] {
    EXPECT_EQ(shown(0, 0, 3), "C01");
    EXPECT_EQ(attr(1, 0), kCellEnh);
  });
  script.key(key::kLeft);  // nothing left of the first column
  script.key(key::kCtrlRight);
  script.at_wait([&] {
    EXPECT_EQ(shown(0, 0, 3), "C02");
    EXPECT_EQ(attr(1, 0), kCellEnh);  // the first column went out of view
  });
  script.key(key::kEnd);
  script.key(key::kEsc);
  dbedit(screen, keys, src, 0, 0, 4, 79, columns_of(src, names), recorder(src));
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.back().column, 14);  // End: the rightmost column shown (C03..C14)
  bool saw_q = false;
  for (const auto& c : calls) {
    if (c.key == 'q' && c.mode == dbedit_mode::kException) {
      saw_q = true;
      EXPECT_EQ(c.column, 40);
    }
  }
  EXPECT_TRUE(saw_q);
}

TEST_F(DbeditTest, EmptySourceIdlesInModeThreeAndStillPassesKeys) {
  RowsBrowseSource src;
  DbeditUserFunction udf = [&](int mode, int column) {
    calls.push_back({mode, column, keys.lastkey(), src.recno(), src.eof()});
    if (mode == dbedit_mode::kException && keys.lastkey() == 14) {
      src.append({Value::chr("NEW1"), Value::num(5, 5, 0)});
      src.goto_record(1);  // as an append leaves the pointer on the new record
      return dbedit_result::kContinue;
    }
    return mode == dbedit_mode::kException && keys.lastkey() == key::kEsc ? dbedit_result::kQuit
                                                                          : dbedit_result::kContinue;
  };
  script.keys({key::kDown, key::kPgDn});  // no moves on an empty source
  script.at_wait([&] { EXPECT_EQ(shown(2, 0, 4), "    "); });
  script.key(14);
  script.at_wait([&] {
    EXPECT_EQ(shown(2, 0, 4), "NEW1");
    EXPECT_EQ(attr(2, 0), kCellEnh);
  });
  script.key(key::kEsc);
  DbeditStyle style;
  style.heading_sep = "=";
  dbedit(screen, keys, src, 0, 0, 10, 79, {{"NAME", src.column(0)}, {"QTY", src.column(1)}}, udf, style);
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(calls[0].mode, dbedit_mode::kEmpty);
  EXPECT_EQ(calls[1].mode, dbedit_mode::kEmpty);  // after Down: no bottom hit
  EXPECT_EQ(calls[2].mode, dbedit_mode::kEmpty);
  EXPECT_EQ(calls[3].mode, dbedit_mode::kException);
  EXPECT_EQ(calls[3].key, 14);
  EXPECT_EQ(calls[4].mode, dbedit_mode::kIdle);
}

TEST_F(DbeditTest, UserFunctionResultsQuitContinueAndRepaint) {
  auto src = numbered(5);
  int idle_calls = 0;
  DbeditUserFunction udf = [&](int mode, int) {
    if (mode == dbedit_mode::kIdle) {
      ++idle_calls;
      return dbedit_result::kContinue;
    }
    switch (keys.lastkey()) {
      case 'c':  // change a record's value and hide the current one, as a filter would
        src.rows()[3][0] = Value::chr("XXXX");
        src.set_hidden(src.recno(), true);
        return dbedit_result::kRepaint;
      case 'k': return dbedit_result::kContinue;
      case 'z': return 7;  // unknown results continue
      default: return dbedit_result::kQuit;
    }
  };
  script.keys({key::kDown, key::kDown});  // on R003, row 2
  script.keys({'k', 'z'});
  script.at_wait([&] { EXPECT_EQ(src.recno(), 3); });
  script.key('c');
  script.at_wait([&] {
    // R003 vanished: the pointer went to a neighbour and the rows were read again.
    EXPECT_EQ(src.recno(), 2);
    EXPECT_EQ(shown(1, 0, 4), "R001");
    EXPECT_EQ(shown(2, 0, 4), "R002");
    EXPECT_EQ(shown(3, 0, 4), "XXXX");
    EXPECT_EQ(shown(4, 0, 4), "R005");
    EXPECT_EQ(attr(2, 0), kCellEnh);
  });
  script.key('q');
  script.keys("never read");
  dbedit(screen, keys, src, 0, 0, 10, 79, columns_of(src, {"NAME", "QTY"}), udf);
  EXPECT_EQ(src.recno(), 2);
  EXPECT_FALSE(script.exhausted());
  EXPECT_GE(idle_calls, 4);
}

TEST_F(DbeditTest, RepaintWithThePointerAtEndOfFileShowsTheLastRecord) {
  auto src = numbered(4);
  DbeditUserFunction udf = [&](int mode, int) {
    if (mode != dbedit_mode::kException) return dbedit_result::kContinue;
    if (keys.lastkey() == 's') {
      src.goto_record(0);  // a failed seek leaves the pointer at end of file
      return dbedit_result::kRepaint;
    }
    return dbedit_result::kQuit;
  };
  script.key('s');
  script.at_wait([&] {
    EXPECT_EQ(src.recno(), 4);
    EXPECT_EQ(attr(4, 0), kCellEnh);
  });
  script.key(key::kEsc);
  dbedit(screen, keys, src, 0, 0, 10, 79, columns_of(src, {"NAME"}), udf);
}

TEST_F(DbeditTest, UserFunctionCanAppendAtTheBottomMoveThePointerAndNestABrowse) {
  auto src = numbered(3);
  auto detail = numbered(2);
  DbeditUserFunction inner = [&](int mode, int) {
    return mode == dbedit_mode::kException && keys.lastkey() == key::kEsc ? dbedit_result::kQuit
                                                                          : dbedit_result::kContinue;
  };
  DbeditUserFunction outer = [&](int mode, int) {
    if (mode == dbedit_mode::kBottom) {
      // Down past the last record: the pointer is at end of file, ready for an append.
      src.append({Value::chr("APND"), Value::num(1, 5, 0)});
      src.goto_record(4);
      return dbedit_result::kRepaint;
    }
    if (mode != dbedit_mode::kException) return dbedit_result::kContinue;
    switch (keys.lastkey()) {
      case 'g': src.goto_record(2); return dbedit_result::kContinue;  // a seek that found record 2
      case -2:  // F3: a second browse over the same window, then a repaint
        dbedit(screen, keys, detail, 0, 0, 6, 39, {{"DETAIL", detail.column(0)}}, inner);
        return dbedit_result::kRepaint;
      default: return dbedit_result::kQuit;
    }
  };
  script.keys({key::kDown, key::kDown, key::kDown});
  script.at_wait([&] {
    EXPECT_EQ(src.recno(), 4);
    EXPECT_EQ(shown(5, 0, 4), "APND");
    EXPECT_EQ(attr(5, 0), kCellEnh);
  });
  script.key('g');
  script.at_wait([&] { EXPECT_EQ(attr(3, 0), kCellEnh); });
  script.key(-2);
  script.at_wait([&] { EXPECT_EQ(shown(0, 0, 6), "DETAIL"); });
  script.key(key::kEsc);
  script.at_wait([&] {
    EXPECT_EQ(shown(0, 0, 6), "NAME Q");  // the outer headings came back with the repaint
    EXPECT_EQ(shown(1, 0, 1), "-");
    EXPECT_EQ(src.recno(), 2);
  });
  script.key('q');
  DbeditStyle style;
  style.heading_sep = "-";
  dbedit(screen, keys, src, 0, 0, 6, 39, columns_of(src, {"NAME", "QTY"}), outer, style);
}

TEST_F(DbeditTest, StartsOnAShownRecordWhenTheCurrentOneIsHidden) {
  auto src = numbered(5);
  src.goto_record(3);
  src.set_hidden(3, true);
  script.at_wait([&] { EXPECT_NE(src.recno(), 3); });
  script.key(key::kEsc);
  dbedit(screen, keys, src, 0, 0, 10, 79, columns_of(src, {"NAME"}));
  EXPECT_EQ(shown(1, 0, 4), "R001");
  EXPECT_EQ(shown(3, 0, 4), "R004");
}

TEST_F(DbeditTest, BoundKeysRunDuringTheWaitUnderTheBrowserName) {
  auto src = numbered(2);
  std::string seen;
  keys.set_key(key::kF1, [&](const std::string& proc, int, const std::string&) { seen = proc; });
  script.keys({key::kF1, key::kEsc});
  dbedit(screen, keys, src, 0, 0, 10, 79, columns_of(src, {"NAME"}));
  EXPECT_EQ(seen, "DBEDIT");
}

}  // namespace
}  // namespace kova
