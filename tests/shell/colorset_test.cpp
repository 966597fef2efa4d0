// COLORSET: which of the three schemes a display and the settings give, and the
// custom colour table winning over them, argument included.
#include <gtest/gtest.h>

#include <string>

#include "services/files/file_bytes.h"
#include "shell/colorset.h"
#include "shell/settings.h"
#include "support/session/session.h"

namespace kova::shell {
namespace {

struct ColorsetTest : ::testing::Test {
  test::Session s;
  Runtime& rt = s.rt();
  ColorsetTest() { public_vars(rt); }

  std::string var(std::string_view name) {
    const Value* v = rt.vars.find(name);
    return v != nullptr && v->is_text() ? v->text() : std::string("<not text>");
  }
  void expect_scheme(ColourScheme scheme) {
    for (size_t i = 0; i < kColourCount; ++i)
      EXPECT_EQ(var(colour_names()[i]), scheme_strings(scheme)[i]) << colour_names()[i];
  }
};

TEST_F(ColorsetTest, TheDisplayTheArgumentAndDIntenChooseTheScheme) {
  struct Case {
    bool colour_display, nocolor, inten;
    ColourScheme expected;
  };
  const Case cases[] = {
      {true, false, true, ColourScheme::Bright},
      {true, false, false, ColourScheme::Normal},
      {true, true, true, ColourScheme::Mono},
      {false, false, true, ColourScheme::Mono},
  };
  for (const Case& c : cases) {
    rt.screen.set_is_color(c.colour_display);
    rt.vars.set("D_INTEN", Value::logic(c.inten));
    colorset(rt, c.nocolor);
    SCOPED_TRACE(testing::Message() << c.colour_display << c.nocolor << c.inten);
    expect_scheme(c.expected);
  }
  // D_INTEN not yet a logical (no settings file read): the normal scheme.
  rt.vars.set("D_INTEN", Value::chr("Y"));
  rt.screen.set_is_color(true);
  colorset(rt, false);
  expect_scheme(ColourScheme::Normal);
}

TEST_F(ColorsetTest, TheSchemesHoldTheirExactStrings) {
  colorset(rt, false);  // D_INTEN is .F. after PUBLIC
  EXPECT_EQ(var("RED"), "R/n,n/W,n/w,,n/w");
  EXPECT_EQ(var("INVERSE1"), "N/R,n/w,n/w,,n/w");
  rt.vars.set("D_INTEN", Value::logic(true));
  colorset(rt, false);
  EXPECT_EQ(var("YELLOW"), "RG+/n,n/w,n/w,,n/w");
  EXPECT_EQ(var("BINVERSE2"), "W+*/B,n/w,n/w,,n/w");
  EXPECT_EQ(var("MBLINK"), "BR+*/n,n/w,n/w,,n/w");
  colorset(rt, true);
  EXPECT_EQ(var("BINVERSE"), "N*/W,N/W,,,");
  EXPECT_EQ(var("CBLINK"), "W*/N,N/W,,,");
  EXPECT_EQ(var("MAGENTA"), "W/N,N/W,,,");
  // Blinking and reverse strings really blink and reverse on the screen.
  rt.screen.setcolor(var("RBLINK"));
  EXPECT_NE(rt.screen.attr(ColorSlot::Standard) & kBlinkBit, 0);
  rt.screen.setcolor(var("INVERSE"));
  EXPECT_EQ(rt.screen.attr(ColorSlot::Standard), 0x70);
}

TEST_F(ColorsetTest, TheColourTableWinsEvenWithNocolorAndClosesAreaTen) {
  std::vector<FieldSpec> fields;
  test::Session::Row row;
  for (std::string_view name : colour_names()) {
    if (name == "MAGENTA") continue;  // a table without one field
    if (name == "GREEN") {            // a field of the wrong type
      fields.push_back({"XGREEN", 'N', 5, 0});
      row.push_back(Value::num(7));
      continue;
    }
    fields.push_back({"X" + std::string(name), 'C', 20, 0});
    row.push_back(Value::chr(name == "WHITE" ? "GR+/B" : name == "YBLINK" ? "" : "N/BG"));
  }
  s.make_table("COLORSET.DAT", fields, {row, row});
  rt.db.select(3);
  colorset(rt, true);

  EXPECT_EQ(var("WHITE"), "GR+/B");
  EXPECT_EQ(var("INVERSE"), "N/BG");
  EXPECT_EQ(var("CBLINK"), "N/BG");
  // A colour the table does not give keeps the scheme's string: a missing field, a
  // blank one, one that holds no text.
  EXPECT_EQ(var("MAGENTA"), "W/N,N/W,,,");
  EXPECT_EQ(var("YBLINK"), "W*/N,N/W,,,");
  EXPECT_EQ(var("GREEN"), "W/N,N/W,,,");
  EXPECT_FALSE(rt.db.used(10));
  EXPECT_EQ(rt.db.selected(), 1);
}

TEST_F(ColorsetTest, ADamagedColourTableLeavesTheSchemeAndTheStartGoesOn) {
  ASSERT_TRUE(files::atomic_write(rt.os.fs, s.dir().file("COLORSET.DAT"), "\x03garbage").ok());
  rt.vars.set("D_INTEN", Value::logic(true));
  EXPECT_NO_THROW(colorset(rt, false));
  expect_scheme(ColourScheme::Bright);
  EXPECT_FALSE(rt.db.used(10));
}

TEST_F(ColorsetTest, UseColourSetsTheVariablesColoursAndIgnoresAnUnfilledOne) {
  rt.screen.setcolor("W/N");
  use_colour(rt, "WHITE");  // still .F.
  EXPECT_EQ(rt.screen.setcolor(), "W/N,N/W,N/N,N/N,N/W");
  colorset(rt, true);
  use_colour(rt, "BINVERSE");
  EXPECT_EQ(rt.screen.attr(ColorSlot::Standard), 0xF0);
}

}  // namespace
}  // namespace kova::shell
