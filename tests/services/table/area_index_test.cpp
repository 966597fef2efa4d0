// Indexes of a work area: SEEK by character (partial and exact), number and date;
// INDEX ON, SET INDEX / ORDER, upkeep on REPLACE and APPEND BLANK, changes made by
// another station, REINDEX, PACK and ZAP, and the key errors.
#include "services/table/index_check.h"
#include "workspace_fixture.h"

namespace kova::table::test {
namespace {

class AreaIndex : public WorkspaceTest {
 protected:
  void SetUp() override {
    make_customers();
    ASSERT_TRUE(ws.use(path("CUST.DBF")));
  }
  Area& a() { return ws.current(); }
  // Every index of the area passes its own check.
  void expect_sound(Area& area) {
    for (int i = 1; i <= area.index_count(); ++i) EXPECT_EQ(area.index_file(i)->check(), "") << "index " << i;
  }
};

TEST_F(AreaIndex, SeekCharacterPartialAndExact) {
  a().index_on("NAME", path("CNAME"), false);
  struct Case {
    const char* sought;
    bool exact;
    bool found;
    uint32_t recno;  // 6 = the phantom record
  };
  for (const Case& k : std::vector<Case>{
           {"Ad", false, true, 2},  // Adams before Adler
           {"Adl", false, true, 5},
           {"", false, true, 2},  // the first record of the order
           {"Jones", false, true, 3},
           {"Jones     x", false, false, 6},
           {"Jo", true, false, 6},    // exact: the whole key
           {"Jones", true, true, 3},  // trailing blanks aside
           {"Jones   ", true, true, 3},
           {"Zed", false, false, 6},
           {"adams", false, false, 6},  // letter case counts
       }) {
    ws.set_exact(k.exact);
    EXPECT_EQ(a().seek(Value::chr(k.sought)), k.found) << k.sought;
    EXPECT_EQ(a().found(), k.found) << k.sought;
    EXPECT_EQ(a().eof(), !k.found) << k.sought;
    EXPECT_EQ(a().recno(), k.recno) << k.sought;
  }
  EXPECT_EQ(st.eval("FOUND()").truth(), false);
  a().skip();  // any move clears FOUND
  a().seek(Value::chr("Brown"));
  a().skip();
  EXPECT_FALSE(a().found());
  EXPECT_EQ(a().recno(), 3u);
  EXPECT_THROW(a().seek(Value::num(1)), RuntimeError);  // type mismatch
}

TEST_F(AreaIndex, SeekNumbersAndDates) {
  a().index_on("CODE", path("CCODE"), false);
  EXPECT_TRUE(a().seek(Value::num(4)));
  EXPECT_EQ(a().recno(), 5u);
  EXPECT_FALSE(a().seek(Value::num(4.5)));
  EXPECT_TRUE(a().eof());
  EXPECT_THROW(a().seek(Value::chr("4")), RuntimeError);
  a().index_on("SINCE", path("CSINCE"), false);
  EXPECT_TRUE(a().seek(d(2024, 2, 29)));
  EXPECT_EQ(a().recno(), 3u);
  EXPECT_FALSE(a().seek(d(2024, 3, 1)));
  a().index_on("DTOS(SINCE) + NAME", path("CBOTH"), false);
  EXPECT_TRUE(a().seek(Value::chr("202306")));
  EXPECT_EQ(a().recno(), 2u);
  a().set_order(0);
  EXPECT_THROW(a().seek(Value::num(1)), RuntimeError);  // no controlling index
}

TEST_F(AreaIndex, IndexListOrderAndKeys) {
  a().index_on("NAME", path("CNAME"), false);
  a().index_on("CODE", path("CCODE.NTX"), false);
  EXPECT_EQ(a().index_count(), 1);  // INDEX ON leaves only the new index open
  a().set_index({path("CNAME"), path("CCODE")});
  EXPECT_EQ(a().index_order(), 1);
  EXPECT_EQ(a().recno(), 2u);  // top of the first index
  EXPECT_EQ(a().index_key(1), "NAME");
  EXPECT_EQ(a().index_key(2), "CODE");
  EXPECT_EQ(a().index_key(3), "");
  a().go_to(1);
  a().set_order(2);
  a().skip();  // from Smith (3) to the code after it
  EXPECT_EQ(a().recno(), 5u);
  EXPECT_THROW(a().set_order(3), RuntimeError);
  EXPECT_EQ(a().index_order(), 2);
  a().set_index({});
  EXPECT_EQ(a().index_order(), 0);
  EXPECT_THROW(a().set_index({path("CNAME"), path("NOTHERE")}), RuntimeError);
  EXPECT_EQ(a().index_count(), 0);  // all of the list or none
  EXPECT_EQ(a().recno(), 1u);
  ASSERT_TRUE(ws.use(path("CUST"), UseOptions{{path("CCODE"), path("CNAME")}, "", false}));
  EXPECT_EQ(a().recno(), 2u);  // code 1
  EXPECT_EQ(st.eval("INDEXKEY(0)").text(), "CODE");
}

TEST_F(AreaIndex, ReplaceAndAppendKeepEveryIndex) {
  a().index_on("NAME", path("CNAME"), false);
  a().index_on("CODE", path("CCODE"), false);
  a().set_index({path("CNAME"), path("CCODE")});
  a().go_to(1);  // Smith
  ASSERT_TRUE(a().lock());
  a().replace({{"NAME", Value::chr("Aaron")}, {"CODE", Value::num(9)}});
  EXPECT_EQ(walk(a()), (std::vector<uint32_t>{1, 2, 5, 4, 3}));
  ASSERT_TRUE(a().append_blank());
  EXPECT_EQ(a().recno(), 6u);
  a().replace("NAME", Value::chr("Baker"));
  a().replace("CODE", Value::num(0));
  a().unlock();
  EXPECT_EQ(walk(a()), (std::vector<uint32_t>{1, 2, 5, 6, 4, 3}));
  a().set_order(2);
  EXPECT_EQ(walk(a()), (std::vector<uint32_t>{6, 2, 3, 5, 4, 1}));
  expect_sound(a());
  // The files themselves hold the new order: a fresh open agrees.
  ASSERT_TRUE(ws.use(path("CUST"), UseOptions{{path("CCODE")}, "", false}));
  EXPECT_EQ(walk(a()), (std::vector<uint32_t>{6, 2, 3, 5, 4, 1}));
  EXPECT_TRUE(a().seek(Value::num(0)));
  EXPECT_EQ(text_of(a(), "NAME"), "Baker     ");
}

// A record whose key changed without the index (a writer stopped between the record
// and its index, another program editing the table) is listed under its old key. Its
// next REPLACE moves that entry: the record is listed once, under its new key, not
// once more beside the stale entry.
TEST_F(AreaIndex, ARecordListedUnderAStaleKeyIsListedOnceAfterItsNextReplace) {
  a().index_on("NAME", path("CNAME"), false);
  ws.close_all();
  std::string bytes = kova::test::TempDir::read(path("CUST.DBF"));
  const size_t header = static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8;
  const size_t record = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
  bytes.replace(header + 2 * record + 1, 10, "Zed       ");  // Jones, record 3, by another program
  dir.write("CUST.DBF", bytes);
  ASSERT_TRUE(ws.use(path("CUST"), UseOptions{{path("CNAME")}, "", false}));
  a().go_to(3);
  ASSERT_TRUE(a().lock());
  a().replace("NAME", Value::chr("Young"));
  a().unlock();
  EXPECT_EQ(walk(a()), (std::vector<uint32_t>{2, 5, 4, 1, 3}));
  EXPECT_EQ(check_index(ws, ws.selected(), path("CNAME")), std::vector<std::string>{});
  EXPECT_FALSE(a().seek(Value::chr("Jones")));
  EXPECT_TRUE(a().seek(Value::chr("Young")));
  EXPECT_EQ(a().recno(), 3u);
}

// SEEK answers with a record only when the record has the key it was found under: a
// record listed under a stale key (changed by another program, say) is not handed
// back as if it had the value sought.
TEST_F(AreaIndex, SeekPassesOverARecordThatNoLongerHasItsListedKey) {
  a().index_on("NAME", path("CNAME"), false);
  ws.close_all();
  std::string bytes = kova::test::TempDir::read(path("CUST.DBF"));
  const size_t header = static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8;
  const size_t record = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
  bytes.replace(header + 1 * record + 1, 10, "Adamson   ");  // Adams, record 2: still found as "Adam"
  bytes.replace(header + 4 * record + 1, 10, "Zed       ");  // Adler, record 5: no longer an "Ad..."
  dir.write("CUST.DBF", bytes);
  ASSERT_TRUE(ws.use(path("CUST"), UseOptions{{path("CNAME")}, "", false}));
  EXPECT_TRUE(a().seek(Value::chr("Adam")));
  EXPECT_EQ(a().recno(), 2u);
  EXPECT_FALSE(a().seek(Value::chr("Adler")));
  EXPECT_TRUE(a().eof());
  EXPECT_TRUE(a().seek(Value::chr("Jones")));
  EXPECT_EQ(a().recno(), 3u);
}

TEST_F(AreaIndex, AnotherStationsChangesAreNoticed) {
  a().index_on("NAME", path("CNAME"), false);
  Station other(*io, clock);
  ASSERT_TRUE(other.ws.use(path("CUST"), UseOptions{{path("CNAME")}, "", false}));
  ASSERT_TRUE(other.ws.current().append_blank());
  other.ws.current().replace("NAME", Value::chr("Abbot"));
  other.ws.current().go_to(3);
  ASSERT_TRUE(other.ws.current().lock());
  other.ws.current().replace("NAME", Value::chr("Zimmer"));
  other.ws.current().unlock();
  EXPECT_EQ(a().lastrec(), 6u);
  EXPECT_EQ(walk(a()), (std::vector<uint32_t>{6, 2, 5, 4, 1, 3}));
  EXPECT_TRUE(a().seek(Value::chr("Zi")));
  EXPECT_EQ(a().recno(), 3u);
  EXPECT_FALSE(a().seek(Value::chr("Jones")));
}

TEST_F(AreaIndex, TwoAreasOnOneTableAreTwoStations) {
  ws.select(2);
  ASSERT_TRUE(ws.use(path("CUST"), UseOptions{{}, "C2", false}));
  ws.area(1).go_to(2);
  ws.area(2).go_to(2);
  ASSERT_TRUE(ws.area(1).lock());
  EXPECT_FALSE(ws.area(2).lock());
  EXPECT_FALSE(ws.area(2).flock());
  try {
    ws.area(2).replace("NAME", Value::chr("x"));
    FAIL() << "changed without the lock";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.description(), "lock required");
  }
  ws.unlock_all();
  EXPECT_TRUE(ws.area(2).flock());
  ws.area(2).replace("NAME", Value::chr("Ames"));
  EXPECT_FALSE(ws.area(1).lock());
  ws.area(2).unlock();
  ws.area(1).skip(0);  // re-reads the record
  EXPECT_EQ(text_of(ws.area(1), "NAME"), "Ames      ");
}

TEST_F(AreaIndex, MaintenanceNeedsExclusiveUseAndRebuildsIndexes) {
  a().index_on("NAME", path("CNAME"), false);
  for (auto op : std::vector<std::function<void(Area&)>>{[](Area& x) { x.pack(); }, [](Area& x) { x.zap(); },
                                                         [](Area& x) { x.reindex(); }}) {
    try {
      op(a());
      ADD_FAILURE() << "maintenance on a shared table";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.description(), "exclusive required");
    }
  }
  a().go_to(1);
  try {
    a().delete_record();
    FAIL() << "deleted without the lock";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.description(), "lock required");
  }
  EXPECT_EQ(walk(a()).size(), 5u);  // nothing lost

  ASSERT_TRUE(ws.use(path("CUST"), UseOptions{{path("CNAME")}, "", true}));
  for (uint32_t r : {2u, 4u}) {
    a().go_to(r);
    a().delete_record();
  }
  a().pack();
  EXPECT_EQ(a().recno(), 3u);  // the top in index order
  // Smith, Jones, Adler are now records 1, 2, 3.
  EXPECT_EQ(walk(a()), (std::vector<uint32_t>{3, 2, 1}));
  expect_sound(a());
  std::vector<uint32_t> progress;
  a().reindex([&](uint32_t r, uint32_t n) { progress.push_back(r * 10 + n); });
  EXPECT_EQ(progress, (std::vector<uint32_t>{13, 23, 33}));
  a().zap();
  EXPECT_EQ(a().lastrec(), 0u);
  EXPECT_TRUE(a().eof());
  EXPECT_EQ(a().index_file(1)->entry_count(), 0u);
  ASSERT_TRUE(a().append_blank());
  a().replace("NAME", Value::chr("New"));
  EXPECT_TRUE(a().seek(Value::chr("New")));
}

TEST_F(AreaIndex, KeyErrors) {
  make("M.DBF", {{"NOTE", 'M', 10, 0}, {"NAME", 'C', 4, 0}}, {{Value::memo("text"), c("abcd")}});
  ws.select(2);
  ASSERT_TRUE(ws.use(path("M")));
  for (const char* key : {"NOTE", "TRIM(\"   \")"}) {
    try {
      ws.current().index_on(key, path("MKEY"), false);
      ADD_FAILURE() << key << " indexed";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.description(), "zero length index key (in index key)") << key;
    }
  }
  try {
    ws.current().index_on("NAME +", path("MKEY"), false);
    FAIL() << "bad key compiled";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.description(), "expression error (in index key)");
  }
  try {
    ws.current().index_on("NOSUCH", path("MKEY"), false);
    FAIL() << "undefined key indexed";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.description(), "undefined identifier (in index key)");
  }
}

// A key that is one field is read from the record without evaluating it: the index
// holds the very entries that the same field inside an expression gives, for every
// kind of field and for stored bytes no REPLACE writes (a NUL, a number of asterisks).
TEST_F(AreaIndex, AKeyOfOneFieldHoldsWhatTheExpressionGives) {
  ws.close_current();
  make("ODD.DBF", {{"NAME", 'C', 6, 0}, {"QTY", 'N', 7, 2}, {"DAY", 'D', 8, 0}, {"OK", 'L', 1, 0}},
       {{c("b"), n(-1.5), d(2024, 1, 2), Value::logic(true)},
        {c(""), n(1234.56), Value(), Value::logic(false)},
        {c("a b"), Value(), d(1999, 12, 31), Value()},
        {c("b"), n(0), d(2024, 1, 2), Value::logic(true)},
        {c("zz"), n(-0.01), Value(), Value::logic(false)}});
  std::string bytes = kova::test::TempDir::read(path("ODD.DBF"));
  const size_t first = 32 + 4 * 32 + 1;  // record 1's deletion flag
  const size_t len = 1 + 6 + 7 + 8 + 1;
  bytes[first + 3 * len + 1 + 1] = '\0';             // record 4: "b\0    "
  bytes.replace(first + 4 * len + 7, 7, "*******");  // record 5: a number no program wrote
  dir.write("ODD.DBF", bytes);
  ASSERT_TRUE(ws.use(path("ODD.DBF")));
  for (const char* field : {"NAME", "QTY", "DAY", "OK"}) {
    a().index_on(field, path("PLAIN"), false);
    const std::vector<uint32_t> plain = walk(a());
    a().index_on(std::string("(") + field + ")", path("EXPR"), false);
    EXPECT_EQ(walk(a()), plain) << field;
    ws.close_current();
    const std::string plain_file = kova::test::TempDir::read(path("PLAIN.NTX"));
    const std::string expr_file = kova::test::TempDir::read(path("EXPR.NTX"));
    ASSERT_EQ(plain_file.size(), expr_file.size()) << field;
    EXPECT_EQ(plain_file.substr(4096), expr_file.substr(4096)) << field << ": the pages after the header";
    ASSERT_TRUE(ws.use(path("ODD.DBF")));
  }
}

// A key of one field, "+" and a call without arguments (the key of a build with a
// progress bar) reads the field from the record and evaluates only the call: the
// index holds what the whole expression gives, whatever the call answers, and the
// call runs once per record as it would in the expression.
TEST_F(AreaIndex, AFieldThenACallHoldsWhatTheExpressionGives) {
  ws.close_current();
  make("ODD.DBF", {{"NAME", 'C', 6, 0}, {"QTY", 'N', 7, 2}},
       {{c("b"), n(-1.5)}, {c(""), n(1234.56)}, {c("a b"), Value()}, {c("b"), n(0)}, {c("zz"), n(-0.01)}});
  std::string bytes = kova::test::TempDir::read(path("ODD.DBF"));
  const size_t first = 32 + 2 * 32 + 1;  // record 1's deletion flag
  const size_t len = 1 + 6 + 7;
  bytes[first + 3 * len + 1 + 1] = '\0';             // record 4: "b\0    "
  bytes.replace(first + 4 * len + 7, 7, "*******");  // record 5: a number no program wrote
  dir.write("ODD.DBF", bytes);
  ASSERT_TRUE(ws.use(path("ODD.DBF")));
  int calls = 0;
  Value answer;
  bool vary = false;  // a text of 4, 8 or 0 letters by turns: keys cut and padded
  st.funcs.add_program("PROGRESS", [&](ExprContext&, std::span<const Value>) {
    ++calls;
    return vary ? c(std::string(static_cast<size_t>(calls % 3) * 4, 'y')) : answer;
  });
  struct Case {
    const char* field;
    Value answer;
    bool vary;
  };
  for (const Case& k : {Case{"NAME", c(""), false}, Case{"NAME", c("x"), false}, Case{"NAME", c(""), true},
                        Case{"QTY", n(0), false}, Case{"QTY", n(2.5), false}}) {
    answer = k.answer;
    vary = k.vary;
    calls = 0;
    a().index_on(std::string(k.field) + " + PROGRESS( )", path("PLAIN"), false);
    const int plain_calls = calls;
    const std::vector<uint32_t> plain = walk(a());
    calls = 0;
    a().index_on(std::string("(") + k.field + ")+PROGRESS()", path("EXPR"), false);
    EXPECT_EQ(plain_calls, calls) << k.field;
    EXPECT_EQ(walk(a()), plain) << k.field;
    ws.close_current();
    const std::string plain_file = kova::test::TempDir::read(path("PLAIN.NTX"));
    const std::string expr_file = kova::test::TempDir::read(path("EXPR.NTX"));
    ASSERT_EQ(plain_file.size(), expr_file.size()) << k.field;
    EXPECT_EQ(plain_file.substr(4096), expr_file.substr(4096)) << k.field << ": the pages after the header";
    ASSERT_TRUE(ws.use(path("ODD.DBF")));
  }
  vary = false;
  // A function that replaces itself during the build: the records after it get the new
  // function's answer, as in the expression.
  std::vector<std::string> built;
  for (const char* key : {"NAME+PROGRESS()", "(NAME)+PROGRESS()"}) {
    int seen = 0;
    st.funcs.add_program("PROGRESS", [&](ExprContext&, std::span<const Value>) {
      if (++seen == 3) st.funcs.add_program("PROGRESS", [&](ExprContext&, std::span<const Value>) { return c("z"); });
      return c("a");
    });
    a().index_on(key, path("SWAP"), false);
    ws.close_current();
    built.push_back(kova::test::TempDir::read(path("SWAP.NTX")).substr(4096));
    ASSERT_TRUE(ws.use(path("ODD.DBF")));
  }
  EXPECT_EQ(built[0], built[1]) << "a function replaced during the build";
  // A call that answers a number after a text at the first record is the type
  // mismatch the expression gives.
  int call = 0;
  st.funcs.add_program("PROGRESS", [&](ExprContext&, std::span<const Value>) { return ++call == 1 ? c("") : n(1); });
  EXPECT_THROW(a().index_on("NAME+PROGRESS()", path("PLAIN"), false), RuntimeError);
}

TEST_F(AreaIndex, UniqueIndexKeepsTheFirstOfEachKey) {
  make("U.DBF", {{"K", 'C', 2, 0}}, {{c("b")}, {c("a")}, {c("b")}, {c("a")}, {c("c")}});
  ws.select(2);
  ASSERT_TRUE(ws.use(path("U")));
  ws.current().index_on("K", path("UK"), true);
  EXPECT_EQ(walk(ws.current()), (std::vector<uint32_t>{2, 1, 5}));
  // Skipping on from a record left out of the index goes on in key order.
  ws.current().go_to(3);
  ws.current().skip();
  EXPECT_EQ(ws.current().recno(), 5u);
}

}  // namespace
}  // namespace kova::table::test
