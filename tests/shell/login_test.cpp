/*
 * Checks the sign-in, the decoding of stored passwords and the menu choices closed to a user.
 * getpass asks for a name when there is no KOVAPAS.CFG in the data directory, and otherwise for a
 * password that it looks up in that table. What is typed goes into THEUSER, which a match replaces
 * with the user's name, while P_EXCLUDE receives the codes that barred later tests. Keys and
 * at_wait checks are queued before getpass is called, and the checks look at the screen while it
 * waits for input.
 */
#include "shell/login.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "services/screen/color.h"
#include "services/value/error.h"
#include "shell/helpers_keys.h"
#include "support/session/session.h"

namespace kova::shell {
namespace {

// The stored form other programs of the suite write: the i-th character lowered by i.
std::string scramble(std::string_view password) {
  std::string out;
  // Adding 256 before the subtraction keeps the sum from going negative: a 0 at position 1 is
  // stored as 255, which de_crypt raises back to 0. The cast to unsigned char does the same for
  // bytes above 127 where char is signed.
  for (size_t i = 0; i < password.size(); ++i)
    out += static_cast<char>((static_cast<unsigned char>(password[i]) + 256 - (i + 1) % 256) % 256);
  return out;
}

// The marker returned for a missing or non-text variable makes a comparison with an empty string
// fail instead of passing by accident.
std::string text_of(Runtime& rt, std::string_view name) {
  const Value* v = rt.vars.find(name);
  return v && v->is_text() ? v->text() : "<not text>";
}

// Gives each test the variables that the sign-in works with. The value of WHITE is also what the
// password test expects as the screen colour after getpass returns.
void set_publics(Runtime& rt) {
  for (auto [name, value] :
       {std::pair{"BLUE", "B+/N"}, {"WHITE", "W+/N"}, {"THEUSER", ""}, {"P_EXCLUDE", "#"}, {"D_DBLOC", ""}}) {
    rt.vars.declare_public(name);
    rt.vars.set(name, Value::chr(value));
  }
}

// Positions count from 1 after trimming: a+1, b+2 and c+3 give "bdf". If the leading blanks were
// counted, every shift would be off by their number.
TEST(DeCrypt, RaisesEachCharacterByItsPosition) {
  struct Case {
    std::string stored;
    std::string want;
  };
  const std::vector<Case> cases{
      {"abc", "bdf"},
      {"  abc  ", "bdf"},                              // compared without surrounding blanks
      {std::string(1, '\xFF'), std::string(1, '\0')},  // 255 + 1 wraps to 0
      {"a" + std::string(1, '\xFE'), "b" + std::string(1, '\0')},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(de_crypt(c.stored), c.want) << c.stored;
  EXPECT_EQ(de_crypt(scramble("Secret7")), "Secret7");
}

TEST(DataDirectory, UserTableIsLookedForInDDbloc) {
  test::Session s;
  set_publics(s.rt());
  ASSERT_EQ(::mkdir(s.dir().file("DATA").c_str(), 0755), 0);
  s.make_table("DATA/KOVAPAS.CFG",
               {{"NAME", 'C', 20, 0}, {"PASSWORD", 'C', 10, 0}, {"PROGRAM", 'C', 10, 0}, {"EXCLUDE", 'C', 10, 0}},
               {{Value::chr("Eve"), Value::chr(scramble("eve")), Value::chr(""), Value::chr("6")}});
  // In the current directory a name is asked for; with D_DBLOC the password.
  s.at_wait([&] { EXPECT_EQ(s.screen_text(14, 5, 17), "Enter Your Name: "); });
  s.keys("\x1b");
  EXPECT_FALSE(getpass(s.rt()));
  // The DOS-style path leads to the DATA directory made above, so the same session now finds a
  // user table and changes from the name to the password prompt.
  s.rt().vars.set("D_DBLOC", Value::chr("\\DATA\\"));
  s.at_wait([&] { EXPECT_EQ(s.screen_text(14, 5, 21), "Enter Your Password: "); });
  s.keys("eve\r");
  EXPECT_TRUE(getpass(s.rt()));
  EXPECT_EQ(text_of(s.rt(), "THEUSER").substr(0, 4), "Eve ");
  // EXCLUDE is ten characters wide, yet P_EXCLUDE holds just the code, so the padding is trimmed
  // on the way.
  EXPECT_EQ(text_of(s.rt(), "P_EXCLUDE"), "6");
}

// Code 5 closes choice 2 and leaves choice 5 open, so a number in P_EXCLUDE must not be read as a
// menu position. With "1456" all four choices are closed, and with "#" none is.
TEST(Barred, ChoicesAreBarredByTheirCodesNotTheirNumbers) {
  test::Session s;
  set_publics(s.rt());
  s.rt().vars.set("P_EXCLUDE", Value::chr("5"));
  std::vector<bool> seen;
  for (int choice = 0; choice <= 5; ++choice) seen.push_back(barred(s.rt(), choice));
  EXPECT_EQ(seen, (std::vector<bool>{false, false, true, false, false, false}));
  s.rt().vars.set("P_EXCLUDE", Value::chr("#"));
  for (int choice = 1; choice <= 4; ++choice) EXPECT_FALSE(barred(s.rt(), choice));
  s.rt().vars.set("P_EXCLUDE", Value::chr("1456"));
  for (int choice = 1; choice <= 4; ++choice) EXPECT_TRUE(barred(s.rt(), choice));
}

// With no user table in the directory, getpass takes the name path. The texts on rows 12 and 14
// lie where the window opens or beside its prompt and show whether the screen is put back.
class NameLogin : public ::testing::Test {
 protected:
  void SetUp() override {
    set_publics(s.rt());
    s.rt().screen.say(12, 0, "row twelve");
    s.rt().screen.say(14, 40, "row fourteen");
  }
  test::Session s;
};

TEST_F(NameLogin, NameTypedSignsInWithEveryMenuOpen) {
  s.at_wait([&] {
    EXPECT_EQ(s.screen_text(14, 5, 17), "Enter Your Name: ");
    // 0xDA is the upper left corner of a single-line frame; the second one, a row down and a
    // column in, belongs to an inner frame.
    EXPECT_EQ(s.rt().screen.cell(12, 0).ch, 0xDA);
    EXPECT_EQ(s.rt().screen.cell(13, 1).ch, 0xDA);
    EXPECT_EQ(s.rt().gets.readvar(), "THEUSER");
    EXPECT_TRUE(s.rt().screen.cursor_on());
  });
  s.keys("Ann\r");
  bool result = false;
  EXPECT_FALSE(s.run([&] { result = getpass(s.rt()); }));
  EXPECT_TRUE(result);
  // The name keeps the field's full width of 30, three letters and 27 blanks, so code that
  // compares THEUSER has to allow for the padding.
  EXPECT_EQ(text_of(s.rt(), "THEUSER"), "Ann" + std::string(27, ' '));
  EXPECT_EQ(text_of(s.rt(), "P_EXCLUDE"), "#");
  EXPECT_EQ(s.screen_text(12, 0, 10), "row twelve");
  EXPECT_EQ(s.screen_text(14, 40, 12), "row fourteen");
  // Signed in: asked again, nothing is shown.
  s.rt().screen.say(14, 5, "kept");
  EXPECT_TRUE(getpass(s.rt()));
  EXPECT_EQ(s.screen_text(14, 5, 4), "kept");
}

// Enter on an empty field keeps the READ going, so Esc is the way out, and THEUSER must then still
// be empty.
TEST_F(NameLogin, EmptyNameIsNotAcceptedAndEscLeavesSignedOut) {
  s.keys("\r");
  s.at_wait([&] { EXPECT_EQ(s.screen_text(14, 5, 17), "Enter Your Name: "); });  // still asking
  s.key(27);
  bool result = true;
  EXPECT_FALSE(s.run([&] { result = getpass(s.rt()); }));
  EXPECT_FALSE(result);
  EXPECT_EQ(text_of(s.rt(), "THEUSER"), "");
  EXPECT_EQ(s.screen_text(12, 0, 10), "row twelve");
}

// The order of the records matters. "shared" belongs to records 2, 3 and 4: Inv is passed over for
// its PROGRAM, Ann with a blank PROGRAM is taken, and Bob is not reached. Gone, record 1, is
// deleted before each test.
class PasswordLogin : public ::testing::Test {
 protected:
  void SetUp() override {
    set_publics(s.rt());
    const std::vector<FieldSpec> fields{
        {"NAME", 'C', 20, 0}, {"PASSWORD", 'C', 10, 0}, {"PROGRAM", 'C', 10, 0}, {"EXCLUDE", 'C', 10, 0}};
    auto row = [](const char* name, std::string_view pw, const char* program, const char* exclude) {
      return test::Session::Row{Value::chr(name), Value::chr(scramble(pw)), Value::chr(program), Value::chr(exclude)};
    };
    s.make_table("KOVAPAS.CFG", fields,
                 {row("Gone", "gone", "", ""), row("Inv", "shared", "KOVAINV", ""), row("Ann", "shared", "", " 5 "),
                  row("Bob", "shared", "KOVALOG", "4"), row("Cy", "cy", "KOVALOG", "16"),
                  row("Dee", "dee", "KOVALOGX", ""), row("Full", "abcdefg", "", "")});
    s.use("KOVAPAS.CFG");
    Runtime& rt = s.rt();
    rt.db.current().go_to(1);
    EXPECT_TRUE(rt.db.current().lock());
    rt.db.current().delete_record();
    // The table is closed again so that getpass has to open it itself.
    rt.db.close_current();
  }
  // Types the keys; false when GETPASS refused or is still waiting for more.
  bool sign_in(std::string_view keys) {
    s.keys(keys);
    bool result = false;
    // run returns true when the keys are used up and the program still wants input. In that case
    // getpass has not returned and result keeps its false.
    waiting = s.run([&] { result = getpass(s.rt()); });
    return result;
  }
  bool waiting = false;
  std::string alltrim_user() {
    std::string t = text_of(s.rt(), "THEUSER");
    // When nothing but blanks is left, find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // the whole string is erased.
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
  }
  test::Session s;
};

TEST_F(PasswordLogin, PasswordFindsTheFirstLiveRecordForThisProgram) {
  struct Case {
    std::string typed;
    std::string user;
    std::string exclude;
  };
  const std::vector<Case> cases{
      {"shared", "Ann", "5"},  // KOVAINV's record comes first but is for another program
      {"cy", "Cy", "16"},      // PROGRAM "KOVALOG" admits
      {"gone", "", "#"},       // deleted record
      {"dee", "", "#"},        // KOVALOGX is another program
      {"Shared", "", "#"},     // letter case counts
      {"nobody", "", "#"},
  };
  for (const Case& c : cases) {
    // Both variables are reset for each case because getpass returns true at once, without asking,
    // while a user is signed in.
    s.rt().vars.set("THEUSER", Value::chr(""));
    s.rt().vars.set("P_EXCLUDE", Value::chr("#"));
    const bool in = sign_in(c.typed + "\r");
    EXPECT_EQ(in, !c.user.empty()) << c.typed;
    EXPECT_EQ(waiting, c.user.empty()) << c.typed << ": a refused password keeps the field waiting";
    if (in) {
      EXPECT_EQ(alltrim_user(), c.user) << c.typed;
    }
    EXPECT_EQ(text_of(s.rt(), "P_EXCLUDE"), c.exclude) << c.typed;
    EXPECT_EQ(s.rt().db.alias(1), "KOVAPAS") << "the user table stays open in area 1";
  }
}

TEST_F(PasswordLogin, FieldIsWhiteOnWhiteAndAWrongPasswordKeepsTheCursorThere) {
  // A separate Screen turns the colour string into attribute bytes, so the test needs no numbers
  // of its own. The second pair has the same foreground and background, which hides the typed
  // password.
  Screen probe;
  probe.setcolor("W+/N,W/W");
  s.at_wait([&] {
    EXPECT_EQ(s.screen_text(14, 5, 21), "Enter Your Password: ");
    EXPECT_EQ(s.rt().screen.cell(14, 5).attr, probe.attr(ColorSlot::Standard));
    // The 21-character prompt covers columns 5 to 25. The field starts at 27 after a gap and,
    // being 7 wide, ends at 33.
    EXPECT_EQ(s.rt().screen.cell(14, 27).attr, probe.attr(ColorSlot::Enhanced));
    EXPECT_EQ(s.rt().screen.cell(14, 33).attr, probe.attr(ColorSlot::Enhanced));  // 7 cells wide
    EXPECT_NE(s.rt().screen.cell(14, 34).attr, probe.attr(ColorSlot::Enhanced));
  });
  s.keys("nobody\r");
  // This check runs at the wait after the refused password: the same field is still active and row
  // 24 stays blank.
  s.at_wait([&] {
    EXPECT_EQ(s.rt().gets.readvar(), "THEUSER");
    EXPECT_EQ(s.screen_text(24, 0, 80), std::string(80, ' '));  // no message
  });
  EXPECT_FALSE(sign_in("\x1b"));
  EXPECT_FALSE(waiting);
  EXPECT_EQ(text_of(s.rt(), "THEUSER"), "") << "a refused password is not left behind";
  Screen white;
  white.setcolor("W+/N");
  EXPECT_EQ(s.rt().screen.attr(ColorSlot::Standard), white.attr(ColorSlot::Standard));
}

// The seventh character completes the field and ends the READ without Enter, so the h is left in
// the keyboard queue for whatever reads next.
TEST_F(PasswordLogin, SevenCharactersFillTheFieldAndAnEighthIsNotTyped) {
  EXPECT_TRUE(sign_in("abcdefgh"));
  EXPECT_EQ(alltrim_user(), "Full");
  EXPECT_EQ(s.rt().keys.inkey(), 'h');
}

// Ending the READ this way skips the field's own check, so getpass has to look the password up
// again afterwards. The second half shows that a right password still signs in on this path.
TEST_F(PasswordLogin, AReadEndedByClearGetsDoesNotSignInAWrongPassword) {
  xkey_clear(s.rt());
  s.keys("nobody");
  s.key(-7);  // F8: CLEAR GETS ends the READ without the valid condition
  EXPECT_FALSE(sign_in(""));
  EXPECT_FALSE(waiting);
  EXPECT_EQ(text_of(s.rt(), "THEUSER"), "");
  s.keys("cy");
  s.key(-7);
  EXPECT_TRUE(sign_in(""));
  EXPECT_EQ(alltrim_user(), "Cy");
}

TEST_F(PasswordLogin, EmptyPasswordIsNeverAccepted) {
  s.keys("\r");
  s.at_wait([&] { EXPECT_EQ(s.screen_text(14, 5, 21), "Enter Your Password: "); });
  EXPECT_FALSE(sign_in("\x1b"));
  EXPECT_FALSE(waiting);
}

TEST_F(PasswordLogin, UserTableHeldExclusivelyElsewhereIsAnOpenError) {
  // A second workspace on the same file system plays another station. It has to stay alive during
  // the run, as it is what holds the table.
  table::Workspace other(s.rt().os.fs, s.clock());
  table::UseOptions o;
  o.exclusive = true;
  ASSERT_TRUE(other.use(s.dir().file("KOVAPAS.CFG"), o));
  s.keys("cy\r");
  try {
    s.run([&] { getpass(s.rt()); });
    FAIL() << "signed in past a held user table";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::OpenError);
  }
}

// Called without getpass, f_getpas needs the user table already open and current, and the typed
// text in THEUSER. The trailing blank is what a 7-wide field leaves after "shared". Record 3 is
// Ann, behind the deleted record and the one for KOVAINV.
TEST_F(PasswordLogin, FGetpasLeavesThePointerOnTheMatchingRecord) {
  Runtime& rt = s.rt();
  rt.db.select(1);
  s.use("KOVAPAS.CFG");
  rt.vars.set("THEUSER", Value::chr("shared "));
  EXPECT_TRUE(f_getpas(rt));
  EXPECT_EQ(rt.db.current().recno(), 3u);
  rt.vars.set("THEUSER", Value::chr("       "));
  EXPECT_FALSE(f_getpas(rt));
}

}  // namespace
}  // namespace kova::shell
