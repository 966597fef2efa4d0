// The lowest number a field leaves free: from its numeric index and, without one, from
// every record.
#include <string>
#include <vector>

#include "workspace_fixture.h"

namespace kova::table::test {
namespace {

class LowestFree : public WorkspaceTest {
 protected:
  // NUM.DBF with the numbers given, in that record order; indexed on CODE when asked.
  Area& numbers(const std::vector<double>& codes, bool indexed) {
    std::vector<Row> rows;
    for (const double code : codes) rows.push_back({n(code)});
    make("NUM.DBF", {{"CODE", 'N', 6, 0}}, rows);
    EXPECT_TRUE(st.ws.use(path("NUM.DBF")));
    if (indexed) st.ws.current().index_on("CODE", path("NUMCODE.NTX"), false);
    return st.ws.current();
  }
};

TEST_F(LowestFree, FirstGapFromOneUpToTheLimitIndexedOrNot) {
  const struct {
    std::vector<double> codes;
    double limit;
    double free;
  } cases[] = {
      {{}, 999999, 1},
      {{999999}, 999999, 1},                  // the first run's sample customer
      {{3, 1, 999999, 2, 5}, 999999, 4},      // any record order
      {{0, -7, 1, 1, 2, 2.5, 3}, 999999, 4},  // zero, negatives, repeats and fractions take no number
      {{1, 2, 3}, 3, 0},                      // every number up to the limit held
      {{2, 3}, 3, 1},
  };
  for (const bool indexed : {true, false}) {
    for (const auto& c : cases) {
      Area& a = numbers(c.codes, indexed);
      a.go_top();
      const uint32_t here = a.recno();
      EXPECT_EQ(a.lowest_free_number("CODE", c.limit), c.free)
          << (indexed ? "index" : "records") << ", " << c.codes.size() << " codes, limit " << c.limit;
      EXPECT_EQ(a.recno(), here);
      st.ws.close_current();
    }
  }
}

// A deleted record's number is still taken: the record stays until the table is packed.
TEST_F(LowestFree, DeletedRecordsKeepTheirNumbers) {
  Area& a = numbers({1, 2, 3}, true);
  a.go_to(2);
  ASSERT_TRUE(a.lock());
  a.delete_record();
  a.unlock();
  EXPECT_EQ(a.lowest_free_number("CODE", 999999), 4);
}

}  // namespace
}  // namespace kova::table::test
