/*
 * Builds indexes over small generated tables with cindex and watches the work from inside: the
 * progress functions are wrapped, so a test can read the screen at the record being keyed. What
 * the wrapper saw is compared with the expected bar, and the finished file is checked through the
 * key text in its header and, in places, check_index. Builds that cannot go ahead must leave no
 * index file and the screen as it was.
 */
#include "data/cindex.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/data_fixture.h"
#include "services/screen/color.h"
#include "services/table/index_check.h"

namespace kova::data {
namespace {

// Code page 437 blocks: the solid one fills the bar, the dark shade makes up the bar of an empty
// table.
constexpr char kFull = '\xDB', kShade = '\xB2';

// A missing or non-text variable is parsed as an empty string over a default ColorSet, so a null
// pointer is not followed.
uint8_t attr_of_var(Runtime& rt, std::string_view name) {
  const Value* v = rt.vars.find(name);
  return parse_colors(v && v->is_text() ? v->text() : std::string(), ColorSet{})[ColorSlot::Standard];
}

class Cindex : public ::testing::Test {
 protected:
  Cindex() { test::start_shell(s.rt()); }

  // Puts a counter (and an optional look at the screen) around a progress function;
  // one watched already stays watched.
  void watch(const std::string& name, std::function<void(uint32_t recno)> look = {}) {
    if (!s.rt().funcs.find(name)) register_cindex_functions(s.rt());
    auto inner = s.rt().funcs.find(name);
    // The old body is fetched before the name is replaced and called through the capture; a lookup
    // by name in here would find the wrapper again. The look comes after the inner body, so it
    // sees the bar already drawn for the current record.
    s.rt().funcs.add_program(name, [this, inner, name, look](ExprContext& ctx, std::span<const Value> args) {
      Value v = inner->body(ctx, args);
      ++calls[name];
      if (look) look(s.rt().db.current().recno());
      return v;
    });
  }
  void make_names(const std::string& table, int count) {
    std::vector<test::Session::Row> rows;
    // Record 1 gets NAME1000, record 2 NAME999 and record 200 NAME801, so NAME order differs from
    // record order and the build has to sort. NUM and DAY rise with the record number.
    for (int i = 0; i < count; ++i)
      rows.push_back({Value::chr("NAME" + std::to_string(1000 - i)), Value::num(i), Value::date(45000 + i)});
    s.make_table(table, {{"NAME", 'C', 20, 0}, {"NUM", 'N', 6, 0}, {"DAY", 'D', 8, 0}}, rows);
  }
  std::string key_text_on_disk(const std::string& index) {
    const std::string bytes = test::TempDir::read(s.dir().file(index));
    // The key expression starts at byte 22 of the index header and ends at the first NUL, where
    // the conversion from a C string stops. The file must have at least 22 bytes.
    return std::string(bytes.c_str() + 22);
  }

  test::Session s;
  std::map<std::string, int> calls;
};

TEST_F(Cindex, BoxAndBarWhileBuildingThenKeyCutBackAndScreenRestored) {
  make_names("CUST.DBF", 200);
  Runtime& rt = s.rt();
  const std::string before = rt.screen.save();
  std::map<uint32_t, std::string> bars;
  watch("FCINDEX", [&](uint32_t recno) {
    bars[recno] = rt.screen.text(14, 21, 50);
    // The labels and colours are looked at once, halfway through the build; the bar above is kept
    // for every record.
    if (recno != 100) return;
    EXPECT_EQ(rt.screen.text(10, 20, 27), "    Database Name: CUST.DBF");
    EXPECT_EQ(rt.screen.text(11, 20, 31), "       Index Name: CUSTNAME.NTX");
    EXPECT_EQ(rt.screen.text(12, 20, 22), "Number of Records: 200");
    EXPECT_EQ(rt.screen.text(16, 20, 54),
              "0 \xC4 10 \xC4 20 \xC4 30 \xC4 40 \xC4 50 \xC4 60 \xC4 70 \xC4 80 \xC4 90 \xC4 100 %");
    EXPECT_EQ(rt.screen.cell(9, 17).ch, 0xDA);
    EXPECT_EQ(rt.screen.cell(9, 17).attr, attr_of_var(rt, "BLUE"));
    EXPECT_EQ(rt.screen.cell(10, 20).attr, attr_of_var(rt, "YELLOW"));
    // The label before the table name is 19 characters long, so column 20 + 19 = 39 is the first
    // letter of CUST.DBF, drawn in another colour than its label.
    EXPECT_EQ(rt.screen.cell(10, 39).attr, attr_of_var(rt, "WHITE"));
    EXPECT_EQ(rt.screen.cell(13, 20).attr, attr_of_var(rt, "CYAN"));
    EXPECT_EQ(rt.screen.cell(16, 20).attr, attr_of_var(rt, "CYAN"));
    EXPECT_EQ(rt.screen.cell(14, 21).attr, attr_of_var(rt, "RED"));
  });

  EXPECT_TRUE(cindex(rt, "CUST", "CUSTNAME", "NAME"));
  // Record 1 of 200 gives 1 x 50 / 200 = 0 whole blocks, record 100 gives 25 and record 200 all
  // 50.
  EXPECT_EQ(bars[1], std::string(50, ' '));
  EXPECT_EQ(bars[100], std::string(25, kFull) + std::string(25, ' '));
  EXPECT_EQ(bars[200], std::string(50, kFull));
  EXPECT_EQ(rt.screen.save(), before);

  EXPECT_EQ(key_text_on_disk("CUSTNAME.NTX"), "NAME");
  ASSERT_TRUE(rt.db.used());
  // The table stays open after the build but without an index in use, which is why the test
  // attaches the file itself below.
  EXPECT_EQ(rt.db.current().index_count(), 0);
  EXPECT_EQ(table::check_index(rt.db, 1, s.dir().file("CUSTNAME.NTX")), std::vector<std::string>{});

  // Opened again the index evaluates the plain key: seeks, appends and changes draw nothing.
  const int built = calls["FCINDEX"];
  rt.db.current().set_index({s.dir().file("CUSTNAME.NTX")});
  // NAME900 belongs to record 101, since 1000 - 100 = 900.
  EXPECT_TRUE(rt.db.current().seek(Value::chr("NAME900")));
  ASSERT_TRUE(rt.db.current().append_blank());
  rt.db.current().replace("NAME", Value::chr("AAA"));
  // AAA sorts before every NAME key, so the top of the index is the new record only if the change
  // reached the index.
  rt.db.current().go_top();
  EXPECT_EQ(rt.eval("NAME").text(), test::padded("AAA", 20));
  EXPECT_EQ(calls["FCINDEX"], built);
}

// At every record the bar shows the whole part of record number / count x 50 blocks:
// for a count that 50 does not divide, for fewer records than blocks, and in each of
// several builds in a row of the same table, each of which starts its bar afresh.
TEST_F(Cindex, TheBarShowsItsShareAtEveryRecord) {
  std::map<uint32_t, std::string> bars;
  const auto look = [&](uint32_t recno) { bars[recno] = s.rt().screen.text(14, 21, 50); };
  watch("FCINDEX", look);
  watch("FNINDEX", look);
  for (const uint32_t count : {137u, 3u}) {
    const std::string table = "B" + std::to_string(count);
    make_names(table + ".DBF", static_cast<int>(count));
    // The third build repeats the first one's key and file name, so it also covers building over
    // an index that already exists.
    for (const std::string key : {"NAME", "NUM", "NAME"}) {
      // Bars left from the build before would hide records that this one skipped.
      bars.clear();
      ASSERT_TRUE(cindex(s.rt(), table, table + key, key));
      ASSERT_EQ(bars.size(), count) << key;
      for (const auto& [recno, bar] : bars) {
        // Integer division drops the part block: of 137 records, record 2 gives 100 / 137 = 0 and
        // record 3 gives 150 / 137 = 1. Of 3 records the bar jumps to 16, 33 and 50.
        const size_t blocks = recno * 50 / count;
        EXPECT_EQ(bar, std::string(blocks, kFull) + std::string(50 - blocks, ' '))
            << count << " records, " << key << ", record " << recno;
      }
    }
  }
}

TEST_F(Cindex, NumericKeyUsesTheNumericProgressAndDateKeyNone) {
  make_names("T.DBF", 10);
  watch("FCINDEX");
  watch("FNINDEX");
  EXPECT_TRUE(cindex(s.rt(), "T", "BYNUM.NTX", "NUM"));
  // A lower bound, because a build may evaluate the key more often than once per record.
  EXPECT_GE(calls["FNINDEX"], 10);
  EXPECT_EQ(key_text_on_disk("BYNUM.NTX"), "NUM");

  calls.clear();
  EXPECT_TRUE(cindex(s.rt(), "T", "BYDAY", "DAY"));
  // A name missing from the map reads as zero, so this also holds when neither function was called
  // after the clear.
  EXPECT_EQ(calls["FCINDEX"] + calls["FNINDEX"], 0);
  EXPECT_EQ(key_text_on_disk("BYDAY.NTX"), "DAY");
  EXPECT_EQ(table::check_index(s.rt().db, 1, s.dir().file("BYDAY.NTX")), std::vector<std::string>{});
}

TEST_F(Cindex, EmptyTableShowsTheShadedBar) {
  make_names("E.DBF", 0);
  std::string bar;
  // The function has to run even without a record; otherwise the bar would stay an empty string
  // and the comparison below would fail.
  watch("FCINDEX", [&](uint32_t) { bar = s.rt().screen.text(14, 21, 50); });
  EXPECT_TRUE(cindex(s.rt(), "E", "ENAME", "NAME"));
  EXPECT_EQ(bar, std::string(50, kShade));
  EXPECT_EQ(key_text_on_disk("ENAME.NTX"), "NAME");
}

TEST_F(Cindex, KeyThatDoesNotEvaluateMeetsTheHandlerOnceAndLeavesNoFile) {
  make_names("K.DBF", 3);
  Runtime& rt = s.rt();
  std::vector<ErrorKind> seen;
  rt.errors.set_handler([&](const RuntimeError& e) {
    seen.push_back(e.kind());
    // The handler declines the error, so it goes on to the caller as an exception; a second entry
    // in the list would mean the key was tried again after that.
    return ErrorOutcome::fail();
  });
  const std::string before = rt.screen.save();
  EXPECT_THROW(cindex(rt, "K", "KBAD", "NOSUCH"), RuntimeError);
  EXPECT_EQ(seen, std::vector<ErrorKind>{ErrorKind::UndefinedIdentifier});
  EXPECT_FALSE(rt.files.file("KBAD.NTX"));
  EXPECT_EQ(rt.screen.save(), before);
}

TEST_F(Cindex, TableHeldElsewhereBuildsNothing) {
  make_names("H.DBF", 3);
  Runtime& rt = s.rt();
  // The second area holds the table exclusively while cindex works from the first, so its own open
  // is refused. That is reported as false, not as an exception.
  rt.db.select(2);
  table::UseOptions exclusive;
  exclusive.exclusive = true;
  exclusive.alias = "HELD";
  ASSERT_TRUE(rt.db.use(s.dir().file("H.DBF"), exclusive));
  rt.db.select(1);
  const std::string before = rt.screen.save();
  EXPECT_FALSE(cindex(rt, "H", "HNAME", "NAME"));
  EXPECT_FALSE(rt.files.file("HNAME.NTX"));
  EXPECT_EQ(rt.screen.save(), before);
}

}  // namespace
}  // namespace kova::data
