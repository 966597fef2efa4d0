// BROWSE DATABASES: the screen, the in-place edit, the record keys and the memo editor.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "help/kovahelp.h"
#include "util_fixture.h"
#include "utilities/browseit.h"

namespace kova::test {
namespace {

class Browse : public UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    s.rt().db.set_deleted(false);
    s.rt().keys.set_key(28, help::kovahelp_key(s.rt()));
  }
  // Types the table's name; the browser then waits for keys.
  void open(const char* name = "customer") {
    s.keys(name);
    s.key(kEnter);
  }
  bool browse() {
    s.key(kEsc);
    return run([&] { utilities::browseit(s.rt()); });
  }
};

TEST_F(Browse, TheScreenShowsTheGridAndFindOnlyWithAnIndexOfTheTablesName) {
  for (bool indexed : {true, false}) {
    SCOPED_TRACE(indexed);
    make_customer(indexed);
    if (!indexed) std::remove(s.dir().file("CUSTOMER.NTX").c_str());
    open();
    s.at_wait([&] {
      EXPECT_EQ(row(1).find("[ BROWSE CUSTOMER ]"), 30u) << s.dump();
      EXPECT_EQ(text(22, 1, 52), " Esc(EXIT)   Ctrl N(ADD)   Ctrl U(DELETE)   F2(EDIT)");
      EXPECT_EQ(text(22, 53, 11), indexed ? "   F5(FIND)" : std::string(11, ' '));
      EXPECT_EQ(s.rt().screen.cell(22, 14).attr, colour_of("YELLOW"));
      EXPECT_EQ(text(21, 0, 1), "\xC3");
      EXPECT_EQ(text(2, 1, 6), "CUSTNO");
      // Index order: BROWN, JONES, SMITH; record order without it.
      EXPECT_EQ(text(4, 10, 5), indexed ? "BROWN" : "SMITH");
    });
    s.key(kDown);
    s.at_wait([&] { EXPECT_EQ(text(24, 58, 4), "2/3 ") << s.dump(); });
    s.key(28);  // F1: the browse keys (bound by the Utilities menu, as at every start)
    s.at_wait(
        [&] { EXPECT_EQ(text(3, 3, 57), "- Special keys for 'moving around' the BROWSE screen are:") << s.dump(); });
    s.key(' ');
    ASSERT_TRUE(browse()) << s.dump();
    s.rt().db.close_all();
  }
}

TEST_F(Browse, ATypedCharacterStartsTheEditEnterStoresAndMovesRight) {
  make_customer(false);
  open();
  s.key(kRight);  // NAME
  s.keys("A");
  s.at_wait([&] { EXPECT_EQ(text(4, 10, 6), "A     ") << s.dump(); });
  s.keys("DAMS");
  s.key(kEnter);
  s.at_wait([&] {
    EXPECT_EQ(text(4, 10, 5), "ADAMS") << s.dump();
    EXPECT_EQ(s.cursor_col(), 33);  // on COST now
  });
  ASSERT_TRUE(browse()) << s.dump();
  EXPECT_EQ(records("CUSTOMER.DBF")[0], "1.00|ADAMS|150.00|20200102|first");
}

// A quick typist types the whole value in one go: the first character, which starts
// the edit, is handed back in front of the rest, and every key goes into the field.
TEST_F(Browse, AValueTypedInOneGoIsStoredWhole) {
  make_customer(false);
  open();
  s.key(kRight);  // NAME
  s.burst("ADAMS\r");
  s.at_wait([&] { EXPECT_EQ(text(4, 10, 5), "ADAMS") << s.dump(); });
  ASSERT_TRUE(browse()) << s.dump();
  EXPECT_EQ(records("CUSTOMER.DBF")[0], "1.00|ADAMS|150.00|20200102|first");
}

TEST_F(Browse, UpEndsTheEditStoringTheValueAndEscLeavesItUnchanged) {
  make_customer(false);
  open();
  s.key(kDown);
  s.key(kDown);
  s.key(kEnter);  // CUSTNO of BROWN
  s.keys("9");
  s.key(kUp);
  s.at_wait([&] { EXPECT_EQ(s.cursor_row(), 5) << s.dump(); });  // JONES, above BROWN
  s.keys("7");
  s.key(kEsc);
  ASSERT_TRUE(browse()) << s.dump();
  const auto r = records("CUSTOMER.DBF");
  EXPECT_EQ(r[2].substr(0, 5), "9.00|");
  EXPECT_EQ(r[1].substr(0, 6), "*2.00|");
}

TEST_F(Browse, ChangingTheKeyFieldRepaintsWithTheRecordAtItsNewPlace) {
  make_customer();
  open();  // BROWN, JONES, SMITH
  s.key(kRight);
  s.keys("ZED");
  s.key(kEnter);
  s.at_wait([&] {
    EXPECT_EQ(text(4, 10, 5), "JONES") << s.dump();
    EXPECT_EQ(text(6, 10, 5), "ZED  ");
  });
  ASSERT_TRUE(browse()) << s.dump();
  EXPECT_EQ(names_in_order("CUSTOMER.DBF", "CUSTOMER.NTX"), (std::vector<std::string>{"JONES", "SMITH", "ZED"}));
}

TEST_F(Browse, CtrlUTogglesTheMarkAndCtrlNKeepsABlankRecordAfterEsc) {
  make_customer(false);
  open();
  s.key(kCtrlU);
  s.at_wait([&] { EXPECT_EQ(text(24, 28, 9), "<DELETED>") << s.dump(); });
  s.key(kCtrlU);
  s.at_wait([&] { EXPECT_EQ(text(24, 28, 9), "         ") << s.dump(); });
  s.key(kCtrlN);
  s.at_wait([&] {
    EXPECT_EQ(row(1).find("[ ADD A NEW RECORD - FULL SCREEN EDIT ]"), 20u) << s.dump();
    EXPECT_EQ(text(24, 0, 52), " Press   Esc  to Abort,  PgUp/PgDn  to Save and Exit");
  });
  s.key(kEsc);
  s.at_wait([&] { EXPECT_EQ(text(24, 58, 4), "4/4 ") << s.dump(); });
  s.key(kF2);
  s.at_wait([&] { EXPECT_EQ(row(1).find("[ FULL SCREEN EDIT ]"), 30u) << s.dump(); });
  s.keys("44");
  s.key(kPgDn);
  ASSERT_TRUE(browse()) << s.dump();
  const auto r = records("CUSTOMER.DBF");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].substr(0, 1), "1");
  EXPECT_EQ(r[3], "44.00||0.00||");
}

TEST_F(Browse, AnEmptyTableOffersNoFormToFillButCtrlNAddsARecord) {
  s.make_table("EMPTY.DBF", {{"A", 'C', 3, 0}}, {});
  open("empty");
  // F2 has no record to edit: no form whose typing would go nowhere.
  s.key(kF2);
  s.at_wait([&] { EXPECT_EQ(row(1).find("[ FULL SCREEN EDIT ]"), std::string::npos) << s.dump(); });
  s.key(kCtrlN);
  s.keys("abc");
  s.key(kPgDn);
  ASSERT_TRUE(browse()) << s.dump();
  EXPECT_EQ(records("EMPTY.DBF"), (std::vector<std::string>{"abc"}));
}

TEST_F(Browse, F5SeeksInTheIndexAndAFunctionKeyEndsAnEditToActAsItself) {
  make_customer();
  open();
  s.key(kF5);
  s.keys("SMITH");
  s.key(kEnter);
  s.at_wait([&] { EXPECT_EQ(text(24, 58, 4), "1/3 ") << s.dump(); });
  s.key(-5);  // F6: no second index, a short beep and no search box
  s.at_wait([&] {
    EXPECT_TRUE(heard(4333)) << s.dump();
    EXPECT_EQ(row(15).find("Enter"), std::string::npos);
  });
  s.key(kEnter);  // an in-place edit, ended by F2: the full-screen form opens
  s.key(kF2);
  s.at_wait([&] { EXPECT_EQ(row(1).find("[ FULL SCREEN EDIT ]"), 30u) << s.dump(); });
  s.key(kEsc);
  ASSERT_TRUE(browse()) << s.dump();
}

TEST_F(Browse, AMemoIsSavedWithCtrlWAndLeftAloneWithEsc) {
  make_customer(false);
  std::ofstream(s.dir().file("ADD.TXT")) << "add ";
  open();
  for (int i = 0; i < 4; ++i) s.key(kRight);  // NOTES
  s.key(kEnter);
  s.at_wait([&] {
    EXPECT_EQ(row(21).find("[ Esc (ABORT)    Ctrl W (SAVE)    F1 (HELP)    F2 (IMPORT) ]"), 10u) << s.dump();
    EXPECT_EQ(row(11).find("[ Edit Field: NOTES ]"), 29u);
    EXPECT_EQ(text(12, 1, 5), "first");
  });
  s.key(kF2);  // FIMPORT merges the file at the cursor, in insert mode
  s.at_wait([&] { EXPECT_EQ(text(14, 5, 17), "Enter FILE NAME: ") << s.dump(); });
  s.keys("add.txt");
  s.key(kEnter);
  s.key(kCtrlW);
  s.key(kDown);  // the pushed Right keeps NOTES, the last column
  s.key(kEnter);
  s.keys("lost");
  s.key(kEsc);
  s.keys("Y");
  ASSERT_TRUE(browse()) << s.dump();
  const auto r = records("CUSTOMER.DBF");
  EXPECT_EQ(r[0].substr(r[0].rfind('|') + 1), "add first");
  EXPECT_EQ(r[1].substr(r[1].rfind('|') + 1), "");
}

TEST_F(Browse, ATableHeldExclusivelyElsewhereIsRefused) {
  make_customer(false);
  std::unique_ptr<table::Table> held;
  table::OpenOptions o;
  o.mode = table::OpenMode::Exclusive;
  ASSERT_EQ(table::Table::open(s.rt().os.fs, s.clock(), s.dir().file("CUSTOMER.DBF"), o, held), table::OpenStatus::Ok);
  open();
  s.keys("   ");  // each count-down box takes a key
  bool seen = false;
  s.at_wait([&] {
    seen = true;
    EXPECT_EQ(row(24), "Someone in the file: CUSTOMER.DBF !!!") << s.dump();
  });
  EXPECT_TRUE(run([&] { utilities::browseit(s.rt()); })) << s.dump();
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace kova::test

namespace kova::test {
namespace {

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(Browse, ADamagedTableOrIndexIsAnErrorAndNeitherFileChanges) {
  for (const char* damaged : {"CUSTOMER.DBF", "CUSTOMER.NTX"}) {
    SCOPED_TRACE(damaged);
    make_customer();
    if (std::string(damaged) == "CUSTOMER.DBF") {
      std::filesystem::resize_file(s.dir().file(damaged), 40);  // the header cut short
    } else {
      std::fstream f(s.dir().file(damaged), std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(0);  // the signature
      f.put('\x7F');
    }
    const std::string dbf = bytes_of(s.dir().file("CUSTOMER.DBF")), ntx = bytes_of(s.dir().file("CUSTOMER.NTX"));
    open();
    EXPECT_THROW(s.run([&] { utilities::browseit(s.rt()); }), RuntimeError) << s.dump();
    s.rt().db.close_all();
    EXPECT_EQ(bytes_of(s.dir().file("CUSTOMER.DBF")), dbf);
    EXPECT_EQ(bytes_of(s.dir().file("CUSTOMER.NTX")), ntx);
  }
}

}  // namespace
}  // namespace kova::test
