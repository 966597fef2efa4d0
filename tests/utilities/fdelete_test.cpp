// DELETE, RECALL, PACK, ZAP and ERASE: counts, answers, exclusive use, the index of
// the table's name, and erase refused for a file another station has open.
#include <gtest/gtest.h>

#include <fstream>

#include "util_fixture.h"
#include "utilities/fdelete.h"
#include "utilities/packit.h"

namespace kova::test {
namespace {

// Checks deleting, recalling, packing, zapping and erasing by queuing the keys, running the
// utility and reading the directory and tables afterwards. The record tests start from three
// customers, of which JONES is already marked deleted, and follow the marks from one run to the
// next. A table opened by the test itself plays another station, and how long it stays open
// decides which attempts must be refused. Where indexes exist, their order and the kovadb check
// show whether they still agree with the table.
class Remove : public UtilTest {
 protected:
  void mark(bool deleting, const std::string& condition, const std::string& shown) {
    s.keys("customer");
    s.key(kEnter);
    s.keys(condition);
    s.key(kEnter);
    // The expected text is padded to the full 40 columns, so a stray count after "Deleted:" would
    // fail. With "Number of Records Deleted: 2", 28 characters, 12 blanks are added; a text longer
    // than 40 would make the subtraction wrap around.
    s.at_wait([&] { EXPECT_EQ(text(21, 5, 40), shown + std::string(40 - shown.size(), ' ')) << s.dump(); });
    s.key(' ');
    ASSERT_TRUE(run([&] { deleting ? utilities::fdelete(s.rt()) : utilities::frecall(s.rt()); })) << s.dump();
  }
  void pack_or_zap(bool zap, const std::string& answer) {
    s.keys("customer");
    s.key(kEnter);
    s.keys(answer);  // one character fills the field and ends the question
    ASSERT_TRUE(run([&] { zap ? utilities::fzap(s.rt()) : utilities::packit(s.rt()); })) << s.dump();
  }
  // The caller owns the table, which stays open until the pointer is destroyed. EXPECT is used
  // because ASSERT cannot return from a function that has a result.
  std::unique_ptr<table::Table> hold(const std::string& name) {
    std::unique_ptr<table::Table> t;
    EXPECT_EQ(table::Table::open(s.rt().os.fs, s.clock(), s.dir().file(name), {}, t), table::OpenStatus::Ok);
    return t;
  }
};

TEST_F(Remove, DeleteAndRecallCountOnlyTheRecordsTheyChange) {
  make_customer();
  mark(true, "COST > 100", "Number of Records Deleted: 2");
  mark(true, "COST > 100", "Number of Records Deleted:");  // marked already: none
  EXPECT_EQ(records("CUSTOMER.DBF")[0].substr(0, 1), "*");
  // SMITH at 150 and JONES at 50 are both marked and below 200, so two are recalled; BROWN at 300
  // keeps its mark.
  mark(false, "COST < 200", "Number of Records Recalled: 2");
  const auto r = records("CUSTOMER.DBF");
  // An unmarked record begins with its customer number, a marked one with an asterisk.
  EXPECT_EQ(r[0].substr(0, 1), "1");
  EXPECT_EQ(r[1].substr(0, 1), "2");
  EXPECT_EQ(r[2].substr(0, 1), "*");
}

TEST_F(Remove, AnEmptyConditionOrEscChangesNothing) {
  make_customer();
  s.keys("customer");
  s.key(kEnter);
  // This second Enter leaves the condition empty, which ends the utility without touching a
  // record.
  s.key(kEnter);
  ASSERT_TRUE(run([&] { utilities::fdelete(s.rt()); })) << s.dump();
  s.keys("customer");
  s.key(kEnter);
  s.keys("NAME");  // not logical: refused with a tone, then Esc
  s.key(kEnter);
  s.key(kEsc);
  ASSERT_TRUE(run([&] { utilities::fdelete(s.rt()); })) << s.dump();
  EXPECT_TRUE(heard(121));
  EXPECT_EQ(records("CUSTOMER.DBF")[0].substr(0, 1), "1");
}

TEST_F(Remove, PackRunsOnlyAfterYesAndRebuildsTheIndexes) {
  make_customer();
  // An index the program keeps for its CUSTOMER table beside the one of its name.
  s.rt().db.select(40);
  s.use("CUSTOMER.DBF");
  // Ordering by number gives SMITH before BROWN, the opposite of the name index, so a mix-up of
  // the two files would show.
  s.rt().db.current().index_on("STR(CUSTNO,5)", s.dir().file("CUSTNAME.NTX"), false);
  s.rt().db.close_current();
  s.rt().db.select(1);
  s.keys("customer");
  s.key(kEnter);
  s.keys("x");  // only Y or N can be typed
  s.at_wait([&] {
    EXPECT_EQ(text(13, 30, 13), "PACK CUSTOMER") << s.dump();
    EXPECT_EQ(text(14, 63, 1), "N");
    EXPECT_EQ(text(2, 21, 5), "PACK!");
  });
  // The refused "x" left the N in place, so this Enter declines and all three records remain.
  s.key(kEnter);
  ASSERT_TRUE(run([&] { utilities::packit(s.rt()); })) << s.dump();
  EXPECT_EQ(records("CUSTOMER.DBF").size(), 3u);
  pack_or_zap(false, "Y");
  EXPECT_EQ(names_in_order("CUSTOMER.DBF", "CUSTOMER.NTX"), (std::vector<std::string>{"BROWN", "SMITH"}));
  // CUSTNAME.NTX was never named to the utility, yet it has lost JONES too and keeps its own
  // order.
  EXPECT_EQ(names_in_order("CUSTOMER.DBF", "CUSTNAME.NTX"), (std::vector<std::string>{"SMITH", "BROWN"}));
  const std::string check = kovadb(s, "check CUSTOMER.DBF CUSTOMER.NTX CUSTNAME.NTX");
  EXPECT_EQ(check.substr(check.size() - 2), "=0") << check;
}

TEST_F(Remove, ZapLeavesAnEmptyTableAndIndexAndATableInUseIsLeftAlone) {
  make_customer();
  {
    // Held only within this block, so that the zap after it finds the table free.
    auto held = hold("CUSTOMER.DBF");
    s.keys("customer");
    s.key(kEnter);
    s.keys("Y");
    s.keys("   ");  // each count-down box takes a key
    // A check that is never reached would pass unnoticed; the flag proves that the message was
    // shown.
    bool seen = false;
    s.at_wait([&] {
      seen = true;
      EXPECT_EQ(row(24), "Someone using DATABASE: CUSTOMER EXCLUSIVELY!!!") << s.dump();
    });
    ASSERT_TRUE(run([&] { utilities::fzap(s.rt()); })) << s.dump();
    EXPECT_TRUE(seen);
  }
  EXPECT_EQ(records("CUSTOMER.DBF").size(), 3u);
  pack_or_zap(true, "Y");
  EXPECT_TRUE(records("CUSTOMER.DBF").empty());
  // The emptied table must still agree with its index, not merely have no records.
  const std::string check = kovadb(s, "check CUSTOMER.DBF CUSTOMER.NTX");
  EXPECT_EQ(check.substr(check.size() - 2), "=0") << check;
}

class Erase : public UtilTest {
 protected:
  bool erase() {
    return run([&] { utilities::f_erase(s.rt()); });
  }
  // The temporary stream closes at once, so no handle of the test's own stands in the way of
  // erasing.
  void touch(const std::string& name) { std::ofstream(s.dir().file(name)) << "x"; }
};

TEST_F(Erase, ATypedNameGoesAtOnceAndThePickerChoosesAmongAllFiles) {
  touch("OLD.TXT");
  touch("KEEP.TXT");
  touch("LONGER-NAME.TXT");
  s.keys("old.txt");
  s.key(kEnter);
  ASSERT_TRUE(erase()) << s.dump();
  EXPECT_FALSE(s.rt().files.file("OLD.TXT"));
  s.keys("*.txt");  // a pattern is no file
  s.key(kEnter);
  ASSERT_TRUE(erase()) << s.dump();

  // Enter on an empty name opens the picker instead of erasing.
  s.key(kEnter);
  s.at_wait([&] {
    EXPECT_EQ(text(4, 19, 18), "[ ERASE THE FILE ]") << s.dump();
    EXPECT_EQ(text(4, 55, 16), "Highlight a file");
    EXPECT_EQ(text(9, 38, 7), "KELDWIN");
    EXPECT_EQ(text(8, 11, 12), "LONGER-NAME.");
  });
  s.key(kEsc);
  ASSERT_TRUE(erase()) << s.dump();
  EXPECT_TRUE(s.rt().files.file("KEEP.TXT"));
  s.key(kEnter);
  // One Down goes from KEEP.TXT to LONGER-NAME.TXT, whose 15 characters are cut to 12 on the
  // screen.
  s.key(kDown);
  s.key(kEnter);  // the whole name, not the 12 characters the line shows
  ASSERT_TRUE(erase()) << s.dump();
  EXPECT_FALSE(s.rt().files.file("LONGER-NAME.TXT"));
  EXPECT_TRUE(s.rt().files.file("KEEP.TXT"));
}

TEST_F(Erase, ATableItsMemoOrItsIndexOpenElsewhereIsNotErased) {
  make_customer();
  // No open table goes with this index, so it can be erased while CUSTOMER is held.
  touch("OTHER.NTX");
  {
    std::unique_ptr<table::Table> held;
    ASSERT_EQ(table::Table::open(s.rt().os.fs, s.clock(), s.dir().file("CUSTOMER.DBF"), {}, held),
              table::OpenStatus::Ok);
    // One open table protects its memo and index as well. The message repeats the name as typed,
    // so "customer.dbt" stays in lower case.
    for (const char* name : {"CUSTOMER.DBF", "customer.dbt", "CUSTOMER.NTX"}) {
      s.keys(name);
      s.key(kEnter);
      s.script().pause_ms(100);
      s.at_wait(
          [&] { EXPECT_EQ(row(24), "Someone in the file: " + std::string(name) + " !!!  NOT ERASED") << s.dump(); });
      ASSERT_TRUE(erase()) << s.dump();
    }
    s.keys("other.ntx");
    s.key(kEnter);
    ASSERT_TRUE(erase()) << s.dump();
  }
  for (const char* name : {"CUSTOMER.DBF", "CUSTOMER.DBT", "CUSTOMER.NTX"}) EXPECT_TRUE(s.rt().files.file(name));
  EXPECT_FALSE(s.rt().files.file("OTHER.NTX"));
  // The same index that was refused above can be erased now that the table is closed.
  s.keys("customer.ntx");
  s.key(kEnter);
  ASSERT_TRUE(erase()) << s.dump();
  EXPECT_FALSE(s.rt().files.file("CUSTOMER.NTX"));
}

}  // namespace
}  // namespace kova::test
