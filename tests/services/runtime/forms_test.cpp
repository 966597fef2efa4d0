// The forms through the Runtime and the test session, driven by small procedures: a
// record form of a variable and a field, a light-bar menu, the names each form waits
// under, shared insert mode, and the session's own helpers (running until the keys
// end, tones and bells).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "services/value/error.h"
#include "support/session/session.h"

namespace kova {
namespace {

Value c(const char* s) { return Value::chr(s); }
Value n(double v) { return Value::num(v); }

// A small record form: the customer's name into a variable, its zone straight into
// the field (which must be above 0), like the program's record editors.
void shipform(Runtime& rt) {
  ProcFrame f(rt, "SHIPFORM");
  rt.vars.declare_private("XTEMP1", c("     "));
  GetOptions name;
  name.picture = "@!";
  rt.at_say_get(3, 5, "Name:", "xtemp1", name);
  GetOptions zone;
  zone.valid = "A->ZONE > 0";
  rt.at_say_get(4, 5, "Zone:", "A->ZONE", zone);
  rt.db.current().lock();
  rt.read();
  rt.db.current().unlock();
  rt.vars.set("RESULT", rt.vars.find("XTEMP1") ? *rt.vars.find("XTEMP1") : Value());
}

struct FormsTest : ::testing::Test {
  test::Session s;
  Runtime& rt = s.rt();
  FormsTest() {
    s.make_table("CUST.DBF", {{"NAME", 'C', 8, 0}, {"ZONE", 'N', 2, 0}}, {{c("Smith"), n(3)}});
    s.use("CUST.DBF", "A");
    rt.screen.setcolor("W/N,N/W");
  }
};

TEST_F(FormsTest, GetAndReadOfAVariableAndAFieldThroughAProcedure) {
  std::vector<std::string> helped;
  rt.keys.set_key(key::kF1, [&](const std::string& proc, int line, const std::string& var) {
    helped.push_back(proc + ":" + std::to_string(line) + ":" + var + ":" + rt.eval("READVAR()").text());
  });
  s.at_wait([&] {
    EXPECT_EQ(s.text(3, 5, 12), "Name:       ") << s.dump();
    EXPECT_EQ(s.colour(3, 5), "W/N");
    EXPECT_EQ(s.colour(3, 11), "N/W");  // the field, one column after the text
    EXPECT_EQ(s.text(4, 5, 8), "Zone:  3");
    EXPECT_EQ(s.cursor_row(), 3);
    EXPECT_EQ(s.cursor_col(), 11);
  });
  s.keys("smi");
  s.key(key::kF1);
  s.keys({key::kEnter, key::kF1});
  s.keys("0\r");  // zone 0 fails VALID: the cursor stays
  s.at_wait([&] {
    EXPECT_EQ(s.text(3, 11, 5), "SMI  ");
    EXPECT_EQ(s.text(4, 11, 2), " 0");
    EXPECT_EQ(rt.gets.readvar(), "ZONE");
  });
  s.keys("7\r");
  rt.vars.declare_public("RESULT");
  EXPECT_FALSE(s.run([&] { shipform(rt); }));
  EXPECT_EQ(helped, (std::vector<std::string>{"SHIPFORM:0:XTEMP1:XTEMP1", "SHIPFORM:0:ZONE:ZONE"}));
  ASSERT_NE(rt.vars.find("RESULT"), nullptr);
  EXPECT_EQ(rt.vars.find("RESULT")->text(), "SMI  ");
  EXPECT_EQ(rt.eval("A->ZONE").number(), 7);
  EXPECT_TRUE(rt.eval("UPDATED()").truth());
  EXPECT_EQ(rt.eval("READVAR()").text(), "");
}

TEST_F(FormsTest, UnknownNamesAreErrorsAndMemvarNamesSkipTheFields) {
  auto kind = [&](const char* name) {
    try {
      rt.at_get(1, 1, name);
    } catch (const RuntimeError& e) {
      return e.kind();
    }
    return ErrorKind::MultipleErrors;  // no error at all
  };
  EXPECT_EQ(kind("NOPE"), ErrorKind::UndefinedIdentifier);
  EXPECT_EQ(kind("Q->NAME"), ErrorKind::UndefinedIdentifier);
  EXPECT_EQ(kind("M->NAME"), ErrorKind::UndefinedIdentifier);  // the field NAME does not count
  EXPECT_TRUE(rt.gets.empty());

  rt.vars.set("NAME", c("var"));
  Get field = rt.bind_get("name");
  Get variable = rt.bind_get("M->NAME");
  EXPECT_EQ(field.name, "NAME");
  EXPECT_EQ(field.get().text(), "Smith   ");
  EXPECT_EQ(variable.get().text(), "var");
  variable.set(c("new"));
  EXPECT_EQ(rt.vars.find("NAME")->text(), "new");
  EXPECT_THROW(field.set(c("x")), RuntimeError);  // a shared table: the record lock first
}

// The main menu's shape: three prompts with messages on row 24, SET WRAP ON.
int mainmenu(Runtime& rt) {
  ProcFrame f(rt, "KOVALOG");
  rt.menu_settings.wrap = true;
  rt.menu_settings.message_row = 24;
  rt.at_prompt(5, 10, "Log", "The shipping log");
  rt.at_prompt(6, 10, "Reports", "Print the log");
  rt.at_prompt(7, 10, "Quit", "Leave the program");
  return rt.menu_to("choice");
}

TEST_F(FormsTest, MenuToThroughAProcedureStartsOnTheVariableAndWraps) {
  rt.vars.set("CHOICE", n(2));
  std::string seen;
  rt.keys.set_key(key::kF1, [&](const std::string& proc, int, const std::string& var) { seen = proc + "/" + var; });
  s.at_wait([&] {
    EXPECT_EQ(s.colour(6, 10), "N/W");
    EXPECT_EQ(s.row_text(24), "Print the log");
  });
  s.keys({key::kUp, key::kUp, key::kF1});  // past the first prompt to the last
  s.at_wait([&] {
    EXPECT_EQ(s.colour(7, 10), "N/W");
    EXPECT_EQ(s.colour(5, 10), "W/N");
    EXPECT_EQ(s.row_text(24), "Leave the program");
  });
  s.key(key::kEnter);
  EXPECT_EQ(mainmenu(rt), 3);
  EXPECT_EQ(rt.vars.find("CHOICE")->number(), 3);
  EXPECT_EQ(seen, "KOVALOG/CHOICE");

  s.key(key::kEsc);  // Esc leaves 0, callers' sign to leave
  EXPECT_EQ(mainmenu(rt), 0);
  EXPECT_EQ(rt.vars.find("CHOICE")->number(), 0);
  EXPECT_TRUE(rt.menu.prompts().empty());
}

TEST_F(FormsTest, EachFormWaitsUnderItsName) {
  std::string seen;
  rt.keys.set_key(key::function_key(2), [&](const std::string& proc, int, const std::string&) { seen = proc; });
  ProcFrame f(rt, "FLOG");
  struct Case {
    const char* expected;
    std::function<void()> form;
  };
  AchoiceArgs list;
  list.top = 2, list.left = 2, list.bottom = 6, list.right = 20;
  list.items = std::make_shared<Array>(Array{c("one"), c("two")});
  const Case cases[] = {
      {"FLOG",
       [&] {
         rt.at_get(1, 1, "XVAR");
         rt.read();
       }},
      {"FLOG",
       [&] {
         rt.at_prompt(1, 1, "A");
         rt.menu_to("XVAR");
       }},
      {"ACHOICE", [&] { EXPECT_EQ(rt.achoice(list), 0); }},
      {"DBEDIT", [&] { rt.dbedit(2, 2, 10, 40); }},
      {"MEMOEDIT", [&] { rt.memoedit("text", 2, 2, 10, 40); }},
  };
  for (const Case& k : cases) {
    rt.vars.set("XVAR", c("x"));
    seen.clear();
    s.keys({key::function_key(2), key::kEsc});
    EXPECT_FALSE(s.run(k.form)) << k.expected;
    EXPECT_EQ(seen, k.expected);
  }
}

TEST_F(FormsTest, InsertModeIsSharedByReadAndMemoedit) {
  s.keys({key::kIns, 'X', 23});
  EXPECT_EQ(rt.memoedit("ab", 2, 2, 10, 40).text, "Xab");
  EXPECT_TRUE(rt.eval("READINSERT()").truth());
  rt.vars.set("XVAR", c("ab "));
  rt.at_get(1, 1, "XVAR");
  s.keys("Y\r");  // still inserting
  rt.read();
  EXPECT_EQ(rt.vars.find("XVAR")->text(), "Yab");
  EXPECT_TRUE(rt.eval("READINSERT(.F.)").truth());
  EXPECT_FALSE(rt.gets.read_insert());
}

TEST_F(FormsTest, SessionRunsUntilTheKeysEndAndCountsTonesAndBells) {
  s.keys("ab");
  int taken = 0;
  EXPECT_TRUE(s.run([&] {
    for (;;) taken += rt.keys.inkey(0) != 0;  // waits for ever once the script is done
  }));
  EXPECT_EQ(taken, 2);
  EXPECT_FALSE(s.run([] {}));

  const int64_t before = s.clock().ticks_ms();
  rt.tone.tone(2323, 2);
  rt.tone.tone(4242, 2);
  rt.tone.tone(0, 5);  // silent: recorded, no bell
  ASSERT_EQ(s.tones().recent().size(), 3u);
  EXPECT_EQ(s.tones().recent()[1], (ToneRecord{4242, 110}));
  EXPECT_EQ(s.bells(), 2);
  EXPECT_EQ(s.clock().ticks_ms() - before, 110 + 110 + 275);
}

}  // namespace
}  // namespace kova
