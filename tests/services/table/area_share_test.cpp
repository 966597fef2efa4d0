// Stations in separate processes appending to one indexed table and changing the keys
// of their new records at once: every record arrives, once, and both indexes list
// each one under its final key.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "services/table/index_check.h"
#include "support/child_process.h"
#include "workspace_fixture.h"

namespace kova::table::test {
namespace {

class AreaShare : public WorkspaceTest {};

TEST_F(AreaShare, ProcessesAppendAndReplaceAtOnce) {
  make_customers();
  ASSERT_TRUE(ws.use(path("CUST")));
  ws.current().index_on("NAME", path("CNAME"), false);
  ws.current().index_on("CODE", path("CCODE"), false);
  ws.close_all();

  constexpr int kProcs = 3, kEach = 40;
  std::vector<pid_t> kids;
  for (int p = 0; p < kProcs; ++p) {
    const pid_t pid = kova::test::fork_child([&, p] {
      SystemClock real;
      auto own_io = io::make_posix_io();
      Station s(*own_io, real);
      if (!s.ws.use(path("CUST"), UseOptions{{path("CNAME"), path("CCODE")}, "", false})) return 4;
      Area& a = s.ws.current();
      for (int i = 0; i < kEach; ++i) {
        while (!a.append_blank()) real.sleep_ms(1);
        const int id = 100 + p * kEach + i;
        a.replace({{"NAME", Value::chr("Q" + std::to_string(id))}, {"CODE", Value::num(id)}});
        a.unlock();
        // Change the key again under a fresh lock, as an edit would.
        while (!a.lock()) real.sleep_ms(1);
        a.replace("NAME", Value::chr("P" + std::to_string(id)));
        a.unlock();
      }
      return 0;
    });
    ASSERT_GE(pid, 0);
    kids.push_back(pid);
  }
  for (pid_t pid : kids) EXPECT_EQ(kova::test::wait_child(pid), 0);

  ASSERT_TRUE(ws.use(path("CUST"), UseOptions{{path("CNAME"), path("CCODE")}, "", false}));
  Area& a = ws.current();
  const uint32_t total = 5 + kProcs * kEach;
  EXPECT_EQ(a.lastrec(), total);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(a.index_file(i)->check(), "");
    EXPECT_EQ(a.index_file(i)->entry_count(), total);
  }
  std::vector<std::string> names;
  for (a.go_top(); !a.eof(); a.skip()) names.push_back(text_of(a, "NAME"));
  EXPECT_EQ(names.size(), total);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& s) { return s[0] == 'Q'; }), 0);
  for (int id = 100; id < 100 + kProcs * kEach; ++id) {
    a.set_order(2);
    ASSERT_TRUE(a.seek(Value::num(id))) << id;
    EXPECT_EQ(text_of(a, "NAME"), "P" + std::to_string(id) + std::string(6, ' ')) << id;
    a.set_order(1);
    EXPECT_TRUE(a.seek(Value::chr("P" + std::to_string(id)))) << id;
  }
}

// Another station indexes the same file on another key of the same width: this
// station's next change to it must not file its old key in the new order.
TEST_F(AreaShare, AnIndexRebuiltOnAnotherKeyIsNotFedTheOldOne) {
  make_customers();
  ASSERT_TRUE(ws.use(path("CUST")));
  ws.current().index_on("NAME", path("CNAME"), false);
  ws.close_all();
  Station a(*io, clock), b(*io, clock);
  ASSERT_TRUE(a.ws.use(path("CUST"), UseOptions{{path("CNAME")}, "", false}));
  ASSERT_TRUE(b.ws.use(path("CUST"), UseOptions{{}, "", false}));
  b.ws.current().index_on("UPPER(NAME)", path("CNAME"), false);
  b.ws.close_all();

  Area& x = a.ws.current();
  x.go_to(1);
  ASSERT_TRUE(x.lock());
  try {
    x.replace("NAME", Value::chr("zed"));
    ADD_FAILURE() << "the old key was filed in the new index";
  } catch (const RuntimeError& e) {
    EXPECT_NE(e.description().find("index file corrupted"), std::string::npos) << e.description();
  }
  x.unlock();
  a.ws.close_all();

  // The record is as it was, and the index matches its own key.
  ASSERT_TRUE(ws.use(path("CUST"), UseOptions{{path("CNAME")}, "", false}));
  EXPECT_EQ(ws.current().index_key(1), "UPPER(NAME)");
  EXPECT_EQ(check_index(ws, ws.selected(), path("CNAME")), std::vector<std::string>{});
  ws.current().go_to(1);
  EXPECT_EQ(text_of(ws.current(), "NAME"), "Smith     ");
}

}  // namespace
}  // namespace kova::table::test
