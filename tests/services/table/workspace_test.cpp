// Work areas: selection by number and alias, USE and its defaults, NETERR between
// stations, CLOSE DATABASES, fields and table functions through expressions.
#include <optional>

#include "workspace_fixture.h"

namespace kova::table::test {
namespace {

// Drives work areas through a station: make writes small tables into a temporary directory, use
// opens one in the selected area, and the results are read back through area calls or expressions.
// Selection persists between calls, so what use, alias and current refer to depends on the select
// before them. Tests about locking or reused storage build further stations on the same io and
// clock. Refusal takes two forms: a table held by another station makes use return false and sets
// neterr, while unknown names and operations on an empty area throw RuntimeError.
TEST_F(WorkspaceTest, UseDefaultsAliasAndExtensionAndSelectsByAlias) {
  make_customers();
  ws.select(3);
  ASSERT_TRUE(ws.use(path("CUST")));  // ".DBF" added
  EXPECT_EQ(ws.alias(), "CUST");
  EXPECT_EQ(ws.current().recno(), 1u);
  EXPECT_TRUE(ws.used());
  ws.select(1);
  EXPECT_FALSE(ws.used());
  EXPECT_EQ(ws.alias(), "");
  ws.select("cust");
  EXPECT_EQ(ws.selected(), 3);
  ws.select("2");
  EXPECT_EQ(ws.selected(), 2);
  ws.select(0);  // the first free area
  EXPECT_EQ(ws.selected(), 1);
  EXPECT_EQ(ws.area_of("CUST"), 3);
  EXPECT_EQ(ws.area_of("C"), 3);  // letter of the area, no alias C open
  EXPECT_EQ(ws.area_of("NOSUCH"), 0);
  try {
    ws.select("NOSUCH");
    FAIL() << "unknown alias selected";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.subject(), "NOSUCH");
  }
  EXPECT_THROW(ws.select(256), RuntimeError);
}

// A use in an occupied area closes what was there, while an alias already taken by another area is
// refused.
TEST_F(WorkspaceTest, UseReplacesWhatTheAreaHeldAndAliasesStayDistinct) {
  make_customers();
  make("OTHER.DBF", {{"X", 'C', 3, 0}}, {{c("abc")}});
  ws.select(1);
  // The alias is given in lower case and kept in upper case, so "a" reads back as "A".
  ASSERT_TRUE(ws.use(path("CUST.DBF"), UseOptions{{}, "a", false}));
  EXPECT_EQ(ws.alias(1), "A");
  ASSERT_TRUE(ws.use(path("OTHER.DBF")));
  EXPECT_EQ(ws.alias(1), "OTHER");
  // One field shows that the area now holds OTHER.DBF, since CUST.DBF has three.
  EXPECT_EQ(ws.current().fcount(), 1);
  ws.select(2);
  // Area 1 still answers to OTHER. The refused use must leave area 2 empty, not half opened.
  EXPECT_THROW(ws.use(path("CUST.DBF"), UseOptions{{}, "OTHER", false}), RuntimeError);
  EXPECT_FALSE(ws.used(2));
  // The same table twice under two aliases is allowed.
  EXPECT_TRUE(ws.use(path("OTHER.DBF"), UseOptions{{}, "O2", false}));
}

TEST_F(WorkspaceTest, CloseDatabasesClosesEveryAreaAndSelectsOne) {
  make_customers();
  // Aliases must differ between areas, so the number is built in: T2, T6 and T255 all stand for
  // CUST.DBF.
  for (int n : {2, 6, 255}) {
    ws.select(n);
    ASSERT_TRUE(ws.use(path("CUST.DBF"), UseOptions{{}, "T" + std::to_string(n), false}));
  }
  ws.close_all();
  // The loop left area 255 selected, so 1 can only come from close_all.
  EXPECT_EQ(ws.selected(), 1);
  for (int n : {2, 6, 255}) EXPECT_FALSE(ws.used(n));
  ws.select(6);
  ASSERT_TRUE(ws.use(path("CUST.DBF")));
  ws.close_current();
  EXPECT_FALSE(ws.used());
  // current() still gives an area when nothing is open in it; the error comes from the operation
  // on that area.
  EXPECT_THROW(ws.current().go_top(), RuntimeError);
}

// Follows the network error flag through a refused use, a successful one and a change of the
// default open mode.
TEST_F(WorkspaceTest, NeterrWhenAnotherStationHoldsTheTable) {
  make_customers();
  Station other(*io, clock);
  // The last option asks for exclusive use, which keeps the fixture's station out until close_all.
  ASSERT_TRUE(other.ws.use(path("CUST.DBF"), UseOptions{{}, "", true}));
  EXPECT_FALSE(ws.use(path("CUST.DBF")));
  EXPECT_TRUE(ws.neterr());
  EXPECT_FALSE(ws.used());
  EXPECT_TRUE(st.eval("NETERR()").truth());
  other.ws.close_all();
  // A successful use clears the flag that the refused one set.
  EXPECT_TRUE(ws.use(path("CUST.DBF")));
  EXPECT_FALSE(ws.neterr());
  // SET EXCLUSIVE ON makes a plain USE exclusive: now the other station is refused.
  ws.set_exclusive(true);
  // Area 1 already holds this table shared, so this use has to give up the old hold and take the
  // exclusive one.
  ASSERT_TRUE(ws.use(path("CUST.DBF")));
  EXPECT_FALSE(other.ws.use(path("CUST.DBF")));
  EXPECT_TRUE(other.ws.neterr());
}

TEST_F(WorkspaceTest, LowerCaseFilesAreFoundWithoutExtension) {
  make("lower.dbf", {{"K", 'C', 3, 0}}, {{c("b")}, {c("a")}});
  // The default extension is upper case but the file is lower.dbf, so the search must also try the
  // lower-case form.
  ASSERT_TRUE(ws.use(path("lower")));
  EXPECT_EQ(ws.alias(), "LOWER");
  ws.current().index_on("K", path("lowk.ntx"), false);
  ASSERT_TRUE(ws.use(path("lower"), UseOptions{{path("lowk")}, "", false}));
  // The index given to use becomes the order at once: key "a" sits in record 2, so the area starts
  // there and not at record 1.
  EXPECT_EQ(ws.current().recno(), 2u);
}

// A caller that retries while NETERR() is true would wait forever for a file that does not exist,
// so this case throws and leaves the flag off.
TEST_F(WorkspaceTest, MissingTableIsAnOpenErrorNotNeterr) {
  try {
    ws.use(path("NOTHERE"));
    FAIL() << "missing table opened";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::OpenError);
    EXPECT_NE(e.subject().find("NOTHERE.DBF"), std::string::npos);
  }
  EXPECT_FALSE(ws.neterr());
}

TEST_F(WorkspaceTest, FieldsOfOtherAreasThroughExpressions) {
  make_customers();
  // The table and its first field are both called LOG, and area 2 gets alias B, so B->LOG has to
  // be resolved by alias and then by field.
  make("LOG.DBF", {{"LOG", 'C', 6, 0}, {"CUSTOMER", 'N', 5, 0}}, {{c("L1"), n(2)}, {c("L2"), n(9)}});
  ws.select(1);
  ASSERT_TRUE(ws.use(path("CUST.DBF"), UseOptions{{}, "A", false}));
  ws.select(2);
  ASSERT_TRUE(ws.use(path("LOG.DBF"), UseOptions{{}, "B", false}));
  ws.select(1);
  EXPECT_EQ(st.eval("B->LOG").text(), "L1    ");
  // CUSTOMER is 2 in the first record of area 2 and CODE is 3 for Smith in the selected area,
  // which gives 5. Alias and field names ignore case.
  EXPECT_EQ(st.eval("b->customer + CODE").number(), 5);
  EXPECT_EQ(st.eval("NAME").text(), "Smith     ");
  // Compiled once and evaluated again below after a skip, a change of table, a replace and a
  // close.
  Expression name = Expression::compile("B->LOG");
  ws.area(2).skip();
  EXPECT_EQ(name.eval(ws.expr_context()).text(), "L2    ");
  // The compiled name finds the field again when area 2 holds another table.
  ws.select(2);
  // LOG moves from first to second place and from width 6 to 3. A field position kept from LOG.DBF
  // would read X and give "x".
  make("LOG2.DBF", {{"X", 'C', 1, 0}, {"LOG", 'C', 3, 0}}, {{c("x"), c("new")}});
  ASSERT_TRUE(ws.use(path("LOG2.DBF"), UseOptions{{}, "B", false}));
  ws.select(1);
  EXPECT_EQ(name.eval(ws.expr_context()).text(), "new");
  ws.area(2).go_to(1);
  // The table is open shared, so the record is locked before replace writes to it.
  ASSERT_TRUE(ws.area(2).lock());
  // The alias sends the write to area 2 although area 1 is selected.
  ws.replace("b->LOG", Value::chr("abc"));
  EXPECT_EQ(name.eval(ws.expr_context()).text(), "abc");
  EXPECT_THROW(ws.replace("Q->LOG", Value::chr("x")), RuntimeError);
  ws.area(2).close();
  EXPECT_THROW(name.eval(ws.expr_context()), RuntimeError);  // no such field or variable now
}

TEST_F(WorkspaceTest, ACompiledNameIsNotFooledByANewWorkspaceInTheOldOnesPlace) {
  make_customers();
  make("SWAP.DBF", {{"CODE", 'C', 3, 0}, {"PAD", 'C', 4, 0}}, {{c("new"), c("pad")}});
  // The expression outlives both stations, so whatever it remembers about the first must not be
  // used for the second.
  Expression code = Expression::compile("CODE");
  // Two stations one after the other in the same storage: the second one's areas
  // count their layouts from the same start, at the same address.
  std::optional<Station> station;
  station.emplace(*io, clock);
  ASSERT_TRUE(station->ws.use(path("CUST")));
  EXPECT_EQ(code.eval(station->ws.expr_context()).number(), 3);
  station.reset();
  station.emplace(*io, clock);
  ASSERT_TRUE(station->ws.use(path("SWAP")));
  // CODE is the second field in CUST but the first in SWAP, so a remembered position would read
  // PAD.
  EXPECT_EQ(code.eval(station->ws.expr_context()).text(), "new");
}

// Here the program owns the expression context and the workspace is attached to it, so fields and
// the exact flag are shared in both directions.
TEST_F(WorkspaceTest, TheProgramsContextSeesTheFieldsAndCarriesSetExact) {
  make_customers();
  Vars vars;
  Functions funcs;
  ErrorSystem errors;
  ExprContext program(vars, funcs, errors);
  // Declared after program, so it is destroyed first and the context it is attached to is still
  // alive then.
  Workspace w(*io, clock);
  w.use_expressions(program);
  ASSERT_TRUE(w.use(path("CUST")));
  EXPECT_EQ(Expression::compile("NAME").eval(program).text(), "Smith     ");
  w.current().index_on("NAME", path("CNAME"), false);
  program.exact = true;  // SET EXACT ON as the program keeps it
  EXPECT_TRUE(w.exact());
  // With exact on, the short key "Jo" does not match "Jones"; with it off below, the leading part
  // is enough.
  EXPECT_FALSE(w.current().seek(Value::chr("Jo")));
  w.set_exact(false);
  EXPECT_FALSE(program.exact);
  EXPECT_TRUE(w.current().seek(Value::chr("Jo")));
}

TEST_F(WorkspaceTest, TableFunctions) {
  make_customers();
  ws.select(4);
  ASSERT_TRUE(ws.use(path("CUST.DBF"), UseOptions{{}, "D", false}));
  ws.current().index_on("NAME", path("CNAME"), false);
  struct Case {
    const char* expr;
    const char* want;  // as text: C as is, N and L shown
  };
  // Turns a result into text by type. Numbers lose their decimals here, so it suits only whole
  // ones.
  auto shown = [&](const std::string& text) {
    Value v = st.eval(text);
    if (v.is_text()) return v.text();
    if (v.is_logic()) return std::string(v.truth() ? ".T." : ".F.");
    if (v.is_date()) return date::dtos(v.day());
    return std::to_string(static_cast<long long>(v.number()));
  };
  // RECSIZE is the delete flag plus the fields, 1 + 10 + 5 + 8 = 24. HEADER is 32 bytes, 32 for
  // each of three fields and an end byte, 32 + 96 + 1 = 129. LUPDATE comes from the fixture's
  // clock.
  for (const Case& k : std::vector<Case>{
           {"RECNO()", "2"},  // Adams first by name
           {"LASTREC()", "5"},        {"RECCOUNT()", "5"},  {"EOF()", ".F."},       {"BOF()", ".F."},
           {"FOUND()", ".F."},        {"DELETED()", ".F."}, {"FCOUNT()", "3"},      {"FIELDNAME(2)", "CODE"},
           {"FIELDNAME(9)", ""},      {"ALIAS()", "D"},     {"ALIAS(1)", ""},       {"DBF()", "D"},
           {"USED()", ".T."},         {"SELECT()", "4"},    {"SELECT(\"D\")", "4"}, {"INDEXORD()", "1"},
           {"INDEXKEY(1)", "NAME"},   {"INDEXKEY(2)", ""},  {"INDEXEXT()", ".NTX"}, {"NETERR()", ".F."},
           {"LUPDATE()", "20240315"}, {"RECSIZE()", "24"},  {"HEADER()", "129"},
       })
    EXPECT_EQ(shown(k.expr), k.want) << k.expr;
  EXPECT_EQ(st.eval("RECNO()").width(), 7);
  ws.select(1);
  // In an empty area the functions give neutral values instead of raising "database required".
  EXPECT_EQ(shown("RECNO()"), "0");
  EXPECT_EQ(shown("USED()"), ".F.");
  EXPECT_EQ(shown("INDEXKEY(1)"), "");
  EXPECT_EQ(type_of(ws.expr_context(), "RLOCK()"), "UI");  // TYPE() takes no lock
}

TEST_F(WorkspaceTest, AfieldsAndDatabaseRequired) {
  make("S.DBF", {{"NAME", 'C', 10, 0}, {"PRICE", 'N', 10, 2}, {"NOTE", 'M', 10, 0}}, {});
  // The arrays start at sizes 0, 1, 5 and 0, so both growing and keeping extra elements are
  // covered.
  Array names, types(1), lengths(5, Value::chr("x")), decimals;
  EXPECT_EQ(ws.current().afields({&names, &types, &lengths, &decimals}), 0);
  ASSERT_TRUE(ws.use(path("S")));
  // A null entry skips that attribute; the count returned is still the number of fields.
  EXPECT_EQ(ws.current().afields({&names, &types, nullptr, &decimals}), 3);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[2].text(), "NOTE");
  EXPECT_EQ(types[1].text(), "N");
  EXPECT_EQ(decimals[1].number(), 2);
  EXPECT_EQ(ws.current().afields({nullptr, nullptr, &lengths, nullptr}), 3);
  EXPECT_EQ(lengths[0].number(), 10);
  EXPECT_EQ(lengths[3].text(), "x");  // a longer array keeps its other elements

  ws.select(7);
  for (auto op : std::vector<std::function<void(Area&)>>{
           [](Area& a) { a.go_top(); }, [](Area& a) { a.skip(); }, [](Area& a) { a.replace("NAME", Value::chr("x")); },
           [](Area& a) { a.append_blank(); }, [](Area& a) { a.delete_record(); }, [](Area& a) { a.pack(); },
           [](Area& a) { a.set_filter("X"); }, [](Area& a) { a.seek(Value::chr("x")); }}) {
    // Caught inside the loop, so one operation that fails the check does not hide the others.
    try {
      op(ws.current());
      ADD_FAILURE() << "an empty area did the operation";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.description(), "database required");
    }
  }
}

}  // namespace
}  // namespace kova::table::test
