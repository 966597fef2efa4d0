// Memory variables: publics, private frames, visibility, release and masks.
#include "services/vars/vars.h"

#include <gtest/gtest.h>

namespace kova {
namespace {

double num(const Value* v) { return v ? v->number() : -1; }

TEST(Vars, NamesIgnoreCase) {
  Vars vars;
  vars.set("d_dbloc", Value::chr("\\KOVA\\"));
  ASSERT_NE(vars.find("D_DBLOC"), nullptr);
  EXPECT_EQ(vars.find("D_dbLoc")->text(), "\\KOVA\\");
  EXPECT_EQ(vars.matching("*"), std::vector<std::string>{"D_DBLOC"});
  EXPECT_EQ(vars.find("D_DBLO"), nullptr);
  EXPECT_FALSE(vars.exists("XTEMP"));
}

// Settings read by type: the wrong type or a missing variable reads as "", false or 0.
TEST(Vars, SettingsReadAsTextFlagOrNumber) {
  Vars vars;
  vars.set("D_DBLOC", Value::chr("\\KOVA\\"));
  vars.set("D_COLOR", Value::logic(true));
  vars.set("OPT", Value::num(3));
  EXPECT_EQ(vars.text_of("d_dbloc"), "\\KOVA\\");
  EXPECT_TRUE(vars.flag_of("D_COLOR"));
  EXPECT_EQ(vars.number_of("OPT"), 3);
  for (const char* name : {"D_DBLOC", "D_COLOR", "OPT", "MISSING"}) {
    const Value* v = vars.find(name);
    if (!v || !v->is_text()) EXPECT_EQ(vars.text_of(name), "") << name;
    if (!v || !v->is_logic()) EXPECT_FALSE(vars.flag_of(name)) << name;
    if (!v || !v->is_num()) EXPECT_EQ(vars.number_of(name), 0) << name;
  }
}

TEST(Vars, PublicsStartFalseAndKeepTheirValue) {
  Vars vars;
  vars.declare_public("KEYSTROKE");
  const Value* k = vars.find("KEYSTROKE");
  ASSERT_NE(k, nullptr);
  ASSERT_TRUE(k->is_logic());
  EXPECT_FALSE(k->truth());
  vars.set("KEYSTROKE", Value::num(27));
  vars.declare_public("keystroke");
  EXPECT_EQ(num(vars.find("KEYSTROKE")), 27);
}

TEST(Vars, PrivatesLiveInTheirFrame) {
  Vars vars;
  vars.set("TOP", Value::num(1));  // no procedure running: the base frame
  vars.declare_public("X");
  vars.set("X", Value::num(10));

  vars.push_frame();
  vars.declare_private("X");
  EXPECT_TRUE(vars.find("X")->is_nil());  // hides the public
  vars.set("X", Value::num(20));
  vars.set("SCRATCH", Value::num(3));  // unknown name: a private of this frame
  vars.set("TOP", Value::num(2));      // visible outer variable: assigned in place
  vars.push_frame();
  EXPECT_EQ(num(vars.find("X")), 20);  // callees see the caller's privates
  EXPECT_EQ(vars.depth(), 3u);
  vars.pop_frame();
  vars.pop_frame();

  EXPECT_EQ(num(vars.find("X")), 10);
  EXPECT_EQ(vars.find("SCRATCH"), nullptr);
  EXPECT_EQ(num(vars.find("TOP")), 2);
  EXPECT_EQ(vars.depth(), 1u);
  vars.pop_frame();  // an unbalanced pop keeps the base frame
  EXPECT_EQ(vars.depth(), 1u);
  EXPECT_EQ(num(vars.find("TOP")), 2);
}

TEST(Vars, ReleaseAndReleaseAll) {
  Vars vars;
  vars.declare_public("P");
  vars.set("P", Value::num(1));
  vars.push_frame();
  vars.declare_private("P", Value::num(2));
  vars.release("p");
  EXPECT_EQ(num(vars.find("P")), 1);  // the inner one went; the public shows again
  vars.release("P");
  EXPECT_EQ(vars.find("P"), nullptr);
  vars.release("NOSUCH");

  vars.set("A", Value::num(1));
  vars.declare_public("B");
  vars.push_frame();
  vars.release_all();
  EXPECT_EQ(vars.depth(), 3u);  // the running procedures keep their frames
  EXPECT_TRUE(vars.matching("*").empty());
  vars.set("C", Value::num(3));
  EXPECT_EQ(num(vars.find("C")), 3);
  vars.pop_frame();  // C was the procedure's own and goes with it
  EXPECT_EQ(vars.find("C"), nullptr);
}

TEST(Vars, MatchingListsVisibleNamesOnce) {
  Vars vars;
  vars.declare_public("D_NAME");
  vars.declare_public("D_PORT");
  vars.declare_public("THEUSER");
  vars.push_frame();
  vars.declare_private("D_NAME");
  vars.declare_private("PD_1");
  EXPECT_EQ(vars.matching("D_*"), (std::vector<std::string>{"D_NAME", "D_PORT"}));
  EXPECT_EQ(vars.matching("pd_*"), std::vector<std::string>{"PD_1"});
  EXPECT_EQ(vars.matching("*").size(), 4u);
  EXPECT_TRUE(vars.matching("X*").empty());
}

TEST(MaskMatch, Wildcards) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"D_*", "D_NAME", true},   {"D_*", "D_", true},        {"D_*", "PD_1", false},
      {"*", "", true},           {"*", "ANY", true},         {"", "", true},
      {"", "A", false},          {"?", "A", true},           {"?", "", false},
      {"PD_?", "PD_1", true},    {"PD_?", "PD_10", false},   {"*_1?", "PD_10", true},
      {"d_*", "D_COLOR", true},  {"*OR", "D_COLOR", true},   {"*O*O*", "D_COLOR", true},
      {"*X*", "D_COLOR", false}, {"A*B*C", "AXXBYYC", true}, {"A*B*C", "AXXBYYCD", false},
  };
  for (const auto& c : cases) EXPECT_EQ(mask_match(c.mask, c.name), c.match) << c.mask << " ~ " << c.name;
}

}  // namespace
}  // namespace kova
