// Relations: a child area follows every move of its parent, by SEEK in its
// controlling index or by GOTO without one; the log's B-into-A relation on customer.
#include "workspace_fixture.h"

namespace kova::table::test {
namespace {

class AreaRelation : public WorkspaceTest {
 protected:
  void SetUp() override {
    make_customers();
    make("LOG.DBF", {{"LOG", 'C', 4, 0}, {"CUSTOMER", 'N', 5, 0}},
         {{c("L1"), n(2)}, {c("L2"), n(5)}, {c("L3"), n(7)}, {c("L4"), n(1)}});
    ws.select(1);
    ASSERT_TRUE(ws.use(path("CUST"), UseOptions{{}, "A", false}));
    ws.select(2);
    ASSERT_TRUE(ws.use(path("LOG"), UseOptions{{}, "B", false}));
  }
};

TEST_F(AreaRelation, ChildSeeksInItsIndex) {
  ws.area(1).index_on("CODE", path("CCODE"), false);
  ws.select(2);
  ws.current().set_relation("CUSTOMER", "A");
  EXPECT_EQ(ws.area(1).recno(), 3u);  // positioned at once: L1 -> code 2 = Jones
  std::vector<std::string> names;
  for (ws.current().go_top(); !ws.current().eof(); ws.current().skip())
    names.push_back(st.eval("TRIM(A->NAME)").text());
  EXPECT_EQ(names, (std::vector<std::string>{"Jones", "Brown", "", "Adams"}));
  // Past the end of the parent, the child is past its end too.
  EXPECT_TRUE(ws.area(1).eof());
  ws.current().go_to(3);  // customer 7 is missing
  EXPECT_TRUE(ws.area(1).eof());
  EXPECT_FALSE(ws.area(1).found());
  ws.current().go_to(2);
  EXPECT_TRUE(ws.area(1).found());
  EXPECT_EQ(ws.area(1).recno(), 4u);
}

TEST_F(AreaRelation, ChildWithoutIndexGoesToTheRecordNumber) {
  ws.select(2);
  ws.current().set_relation("CUSTOMER", 1);
  std::vector<uint32_t> child;
  for (ws.current().go_top(); !ws.current().eof(); ws.current().skip()) child.push_back(ws.area(1).recno());
  EXPECT_EQ(child, (std::vector<uint32_t>{2, 5, 6, 1}));  // 7 is past the end: the phantom 6
  ws.current().clear_relations();
  ws.area(1).go_to(3);
  ws.current().go_top();
  EXPECT_EQ(ws.area(1).recno(), 3u);  // no longer follows
  // Closing the child ends the relations into it.
  ws.current().set_relation("CUSTOMER", 1);
  ws.area(1).close();
  EXPECT_EQ(ws.current().relation_count(), 0u);
}

TEST_F(AreaRelation, FilterOnChildFieldsAndErrorsInTheRelation) {
  ws.area(1).index_on("CODE", path("CCODE"), false);
  ws.select(2);
  ws.current().set_relation("CUSTOMER", 1);
  ws.current().set_filter("A->NAME = \"A\"");  // the child follows before the filter runs
  EXPECT_EQ(walk(ws.current()), (std::vector<uint32_t>{4}));
  ws.current().set_filter("");
  ws.current().clear_relations();
  ws.current().set_relation("LOG", 1);  // a character value for a numeric key
  try {
    ws.current().go_top();
    FAIL() << "mismatched relation passed";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.description(), "type mismatch (in relation)");
  }
  ws.current().clear_relations();
  EXPECT_THROW(ws.current().set_relation("CUSTOMER", 2), RuntimeError);      // into itself
  for (int i = 0; i < 8; ++i) ws.current().set_relation("CUSTOMER", 3 + i);  // empty areas are skipped
  EXPECT_EQ(ws.current().relation_count(), 8u);
  EXPECT_THROW(ws.current().set_relation("CUSTOMER", 1), RuntimeError);
  ws.current().clear_relations();
  EXPECT_THROW(ws.current().set_relation("CUSTOMER", "NOSUCH"), RuntimeError);
}

TEST_F(AreaRelation, RelationsInACircleEnd) {
  ws.area(1).index_on("CODE", path("CCODE"), false);
  ws.select(2);
  ws.current().index_on("CUSTOMER", path("LCUST"), false);
  ws.current().set_relation("CUSTOMER", 1);
  ws.area(1).set_relation("CODE", 2);
  ws.current().go_top();  // L4, customer 1
  EXPECT_EQ(ws.area(1).recno(), 2u);
  ws.area(1).go_to(3);  // Jones, code 2: the log follows to L1
  EXPECT_EQ(ws.current().recno(), 1u);
}

}  // namespace
}  // namespace kova::table::test
