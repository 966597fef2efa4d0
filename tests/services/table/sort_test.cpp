// SORT TO: order on one and several fields, ties kept in the order met, /D and /C,
// FOR, deleted marks and memo texts carried, and keys that are refused.
#include "services/table/sort.h"
#include "copy_fixture.h"

namespace kova::table::test {
namespace {

// Each test starts from the same five-record table P and sorts it to OUT. The names differ only in
// case in places, three records share QTY 2, and two hold the same date, so ties and key order
// both show in the result.
class SortTo : public CopyTest {
 protected:
  void SetUp() override {
    make("P.DBF", {{"NAME", 'C', 6, 0}, {"QTY", 'N', 5, 1}, {"WHEN", 'D', 8, 0}, {"NOTE", 'M', 10, 0}},
         {{c("bob"), n(2), d(2024, 1, 2), Value::memo("one")},
          {c("Ann"), n(-1.5), Value(), Value()},
          {c("Cy"), n(2), d(2023, 5, 6), Value::memo("three")},
          {c("ann"), n(10), d(2024, 1, 2), Value()},
          {c("Bob"), n(2), d(2022, 1, 1), Value()}});
    ASSERT_TRUE(ws.use(path("P")));
    // Record 3 (Cy) is marked deleted under its own lock, which is released before any test sorts.
    ws.current().go_to(3);
    ASSERT_TRUE(ws.current().lock());
    ws.current().delete_record();
    ws.current().unlock();
  }
  // The NAME of every record of the sorted table, "*" before a deleted one.
  std::vector<std::string> names(const std::string& table) {
    std::vector<std::string> out;
    for (const std::string& r : records(table)) {
      // A record's first byte is its deleted flag and the next six are NAME, hence seven
      // characters.
      std::string name = r.substr(0, 7);
      while (name.back() == ' ') name.pop_back();
      out.push_back(name[0] == '*' ? name : name.substr(1));
    }
    return out;
  }
  // A key can be refused by parse_sort_keys or by sort_to, and both run here, so a test sees
  // either as an exception from this one call.
  uint64_t sort(const std::string& on, const std::string& for_cond = {}) {
    SortOptions o;
    o.keys = parse_sort_keys(on);
    o.for_cond = for_cond;
    return sort_to(ws, path("OUT"), o);
  }
};

TEST_F(SortTo, OrdersStablyOnTheKeys) {
  struct Case {
    const char* on;
    std::vector<std::string> names;
  };
  // QTY puts Ann (-1.5) first, then the ties at 2 in record order 1, 3, 5, then ann (10). With /D
  // the ends swap, but bob, Cy, Bob stay in that order, so a descending sort can't simply reverse
  // an ascending one.
  for (const Case& k : std::vector<Case>{
           {"NAME", {"Ann", "Bob", "*Cy", "ann", "bob"}},
           {"NAME /C", {"Ann", "ann", "bob", "Bob", "*Cy"}},  // ties in record order
           {"name/dc", {"*Cy", "bob", "Bob", "Ann", "ann"}},
           {"QTY", {"Ann", "bob", "*Cy", "Bob", "ann"}},
           {"QTY /D", {"ann", "bob", "*Cy", "Bob", "Ann"}},
           {"QTY, WHEN /D", {"Ann", "bob", "*Cy", "Bob", "ann"}},
           {"WHEN", {"Ann", "Bob", "*Cy", "bob", "ann"}},  // the empty date first
           {" QTY /A , NAME /D", {"Ann", "bob", "*Cy", "Bob", "ann"}},
       }) {
    // All five records are counted, the deleted one too, as SET DELETED is not on here.
    EXPECT_EQ(sort(k.on), 5u) << k.on;
    EXPECT_EQ(names("OUT.DBF"), k.names) << k.on;
  }
}

TEST_F(SortTo, CarriesMemosAndHonoursForAndDeleted) {
  ws.set_deleted(true);
  // The filter drops Ann (-1.5) and the deleted setting hides Cy, which leaves records 1, 4 and 5.
  EXPECT_EQ(sort("QTY /D", "QTY > 0"), 3u);
  EXPECT_EQ(records("OUT.DBF"), (std::vector<std::string>{" ann    10.020240102[]", " bob     2.020240102[one]",
                                                          " Bob     2.020220101[]"}));
  ws.set_deleted(false);
  // With deleted records visible again, 'C' matches the longer "Cy", and the copy keeps its
  // deleted mark and its memo text.
  EXPECT_EQ(sort("NAME", "NAME = 'C'"), 1u);
  EXPECT_EQ(records("OUT.DBF"), (std::vector<std::string>{"*Cy      2.020230506[three]"}));
}

TEST_F(SortTo, RefusedKeysWriteNothing) {
  // In turn: an unknown field, a memo field, an unknown switch, no key at all, and a comma with no
  // key after it.
  for (const char* on : {"NOPE", "NOTE", "NAME /X", "", "NAME,"}) {
    try {
      sort(on);
      ADD_FAILURE() << on << " was accepted";
    } catch (const RuntimeError& e) {
      EXPECT_TRUE(e.kind() == ErrorKind::UndefinedIdentifier || e.kind() == ErrorKind::ExpressionError) << on;
    }
    EXPECT_FALSE(exists("OUT.DBF")) << on;
  }
}

}  // namespace
}  // namespace kova::table::test
