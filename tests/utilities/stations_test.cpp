// Another station, in a process of its own, holding a table open: erase, copy over it
// and zap are refused, and the records that station adds afterwards are not lost.
#include <gtest/gtest.h>

#include <unistd.h>

#include "services/files/clock.h"
#include "services/files/posix_io.h"
#include "services/table/table.h"
#include "support/child_process.h"
#include "util_fixture.h"
#include "utilities/fcopy2.h"
#include "utilities/packit.h"

namespace kova::test {
namespace {

class OtherStation : public UtilTest {
 protected:
  // A child that opens CUSTOMER.DBF shared, says so, waits for the word, then appends
  // one record and ends.
  void start_holder() {
    ASSERT_EQ(pipe(ready_), 0);
    ASSERT_EQ(pipe(go_), 0);
    const std::string path = s.dir().file("CUSTOMER.DBF");
    pid_ = fork_child(
        [&, path] {
          auto io = io::make_posix_io();
          SystemClock clock;
          std::unique_ptr<table::Table> t;
          if (table::Table::open(*io, clock, path, {}, t) != table::OpenStatus::Ok) return 2;
          char c = 'r';
          if (write(ready_[1], &c, 1) != 1 || ::read(go_[0], &c, 1) != 1) return 3;
          if (!t->append_blank()) return 4;
          t->put(1, Value::chr("LATE"));
          return 0;
        },
        60);
    char c = 0;
    ASSERT_EQ(::read(ready_[0], &c, 1), 1);
  }
  int finish_holder() {
    const char c = 'g';
    EXPECT_EQ(::write(go_[1], &c, 1), 1);
    const int code = wait_child(pid_);
    pid_ = -1;
    return code;
  }
  // A child still waiting (a check failed early) reads the end of the pipe and ends.
  void TearDown() override {
    for (int fd : {ready_[0], ready_[1], go_[0], go_[1]})
      if (fd >= 0) close(fd);
    if (pid_ > 0) wait_child(pid_);
  }
  int ready_[2] = {-1, -1}, go_[2] = {-1, -1};
  pid_t pid_ = -1;
};

TEST_F(OtherStation, HoldsItsTableAgainstEraseCopyAndZap) {
  make_customer();
  s.make_table("OTHER.DBF", {{"A", 'C', 3, 0}}, {});
  start_holder();

  for (const char* name : {"CUSTOMER.DBF", "CUSTOMER.DBT", "CUSTOMER.NTX"}) {
    s.keys(name);
    s.key(kEnter);
    ASSERT_TRUE(run([&] { utilities::f_erase(s.rt()); })) << s.dump();
    EXPECT_TRUE(s.rt().files.file(name)) << name;
  }
  s.keys("other");
  s.key(kEnter);
  s.key(kEnter);
  s.keys("customer");
  s.key(kEnter);
  ASSERT_TRUE(run([&] { utilities::fcopy2(s.rt()); })) << s.dump();
  EXPECT_EQ(row(24), "Someone in the file: CUSTOMER.DBF !!!");
  s.keys("customer");
  s.key(kEnter);
  s.keys("Y   ");  // the answer, then a key for each count-down box
  ASSERT_TRUE(run([&] { utilities::fzap(s.rt()); })) << s.dump();

  ASSERT_EQ(finish_holder(), 0);
  const auto r = records("CUSTOMER.DBF");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[3], "0.00|LATE|0.00||");
}

}  // namespace
}  // namespace kova::test
