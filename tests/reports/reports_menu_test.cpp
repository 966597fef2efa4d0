// The reports menu: its frame, its key line, the highlight moving on after each report,
// and the set-up string emptied on entry.
#include "reports/reports.h"

#include "reports/report_entries.h"
#include "reports_fixture.h"
#include "services/keys/key_codes.h"

namespace kova::test {
namespace {

using ReportsMenu = ReportsTest;

// The item the highlight is on: the one row of the list in another colour.
int highlighted_item(Session& s) {
  const uint8_t plain = s.rt().screen.cell(3, 2).attr == s.rt().screen.cell(4, 2).attr ? s.rt().screen.cell(3, 2).attr
                                                                                       : s.rt().screen.cell(5, 2).attr;
  for (int item = 1; item <= 6; ++item)
    if (s.rt().screen.cell(2 + item, 2).attr != plain) return item;
  return 0;
}

TEST_F(ReportsMenu, TheFrameTheItemsAndTheKeyLine) {
  s.at_wait([&] {
    EXPECT_EQ(s.text(0, 43, 7), "REPORTS") << s.dump();
    EXPECT_EQ(attr(0, 43), colour_of("RED"));
    EXPECT_EQ(s.rt().screen.cell(1, 0).ch, 201);  // the double-line box on rows 1 to 13, columns 0 to 30
    EXPECT_EQ(s.rt().screen.cell(13, 30).ch, 188);
    EXPECT_EQ(attr(1, 0), colour_of("BLUE"));
    EXPECT_EQ(s.text(2, 1, 29), "  KOVA SHIPPING LOG REPORTS  ");
    EXPECT_EQ(attr(2, 1), colour_of("INVERSE"));
    EXPECT_EQ(s.text(12, 1, 29), "        SELECT REPORT        ");
    EXPECT_EQ(attr(12, 1), colour_of("INVERSE1"));
    const char* items[] = {
        "Printer Setup", "Shipping Log Header Reports", "Shipping Log Detail Reports", "Customer Address Labels",
        "Config Status", "View Reports On Screen"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.text(3 + i, 2, 28).substr(0, std::string(items[i]).size()), items[i]);
    EXPECT_EQ(s.text(24, 1, 48), "Esc (Exit)   Enter/Return (Select Report Option)");
    EXPECT_EQ(attr(24, 1), colour_of("WHITE"));
    EXPECT_EQ(attr(24, 5), colour_of("GREEN"));
    EXPECT_EQ(attr(24, 14), colour_of("WHITE"));
    EXPECT_EQ(highlighted_item(s), 1);
  });
  s.key(key::kEsc);
  EXPECT_FALSE(s.run([&] { reports::reports(s.rt()); }));
  EXPECT_EQ(s.screen_text(0, 43, 7), "       ");
  EXPECT_EQ(s.screen_text(24, 0, 80), std::string(80, ' '));
}

TEST_F(ReportsMenu, TheHighlightMovesOnAfterEachReportAndStaysOnTheLast) {
  // Down to "Shipping Log Header Reports", then Enter on each entry in turn.
  // Each report leaves at the Esc that answers its first question.
  s.key(key::kDown);
  for (int expected = 3; expected <= 6; ++expected) {
    s.key(key::kEnter);
    s.key(key::kEsc);
    s.at_wait([&, expected] { EXPECT_EQ(highlighted_item(s), expected) << s.dump(); });
  }
  s.key(key::kEnter);  // "View Reports On Screen"
  s.key(key::kEsc);
  s.at_wait([&] { EXPECT_EQ(highlighted_item(s), 6) << s.dump(); });
  s.key(key::kEsc);
  EXPECT_FALSE(s.run([&] { reports::reports(s.rt()); }));
}

TEST_F(ReportsMenu, EntryEmptiesTheSetupStringSoTheNextReportSendsNoCodes) {
  set_var("XPSTRING", Value::chr("\x1b"
                                 "E"));
  s.keys({key::kDown, key::kDown, key::kDown, key::kDown});
  s.key(key::kEnter);  // "Config Status"
  s.key(key::kEsc);    // its printer-or-file question
  s.key(key::kEsc);
  EXPECT_FALSE(s.run([&] { reports::reports(s.rt()); }));
  EXPECT_EQ(var_text("XPSTRING"), "");
  EXPECT_EQ(file("LPT1.PRN"), "");
}

TEST_F(ReportsMenu, TheSettingsComeFromTheDataDirectoryFile) {
  // The file holds port 2; the value in memory is overwritten by the restore.
  set_var("D_PORT", Value::chr("2"));
  shell::save_settings(s.rt(), "KOVALOG.CFG");
  set_var("D_PORT", Value::chr("9"));
  s.key(key::kEsc);
  EXPECT_FALSE(s.run([&] { reports::reports(s.rt()); }));
  EXPECT_EQ(var_text("D_PORT"), "2");
}

}  // namespace
}  // namespace kova::test
