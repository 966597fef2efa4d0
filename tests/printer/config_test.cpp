// The configuration screens: the menu, each setting's confirm and Esc paths, the
// directory, port and list checks, and the settings file they write.
#include "printer/config.h"

#include <unistd.h>
#include <filesystem>

#include "printer_fixture.h"
#include "services/keys/key_codes.h"

namespace kova::test {
namespace {

using key::kCtrlY;

// Tests compare two places: the settings file, read through saved and saved_text, and the
// program's variables, read through var_text. A confirmed setting has to reach both.
class Config : public PrinterTest {
 protected:
  // The value a setting has in a settings file of the current directory.
  Value saved(const std::string& var, const std::string& file_name = "KOVALOG.CFG") {
    // The file is decoded afresh on each call, so a value written by the last run is seen.
    for (auto& [name, value] : savefile::decode(file(file_name), file_name))
      if (name == var) return value;
    // A setting the file lacks gives a nil value.
    return {};
  }
  std::string saved_text(const std::string& var, const std::string& file_name = "KOVALOG.CFG") {
    // A missing or non-text setting gives a marker, so it cannot pass for a setting saved as an
    // empty string.
    const Value v = saved(var, file_name);
    return v.is_text() ? v.text() : "<not text>";
  }
  // Runs one setting screen from the menu: Down to it, Enter, the keys, then Esc at
  // the menu.
  void run_option(int option, const std::function<void()>& keys) {
    // The menu opens on item 1, so option 4 takes three Downs.
    for (int i = 1; i < option; ++i) s.key(key::kDown);
    s.key(key::kEnter);
    // The callback runs before the program does: it only queues keys and at_wait checks, which are
    // met in that order during the run below.
    keys();
    s.key(key::kEsc);
    EXPECT_FALSE(s.run([&] { printer::config(s.rt()); })) << s.dump();
  }
  int highlighted_item() {
    // Row 21 lies below the fourteen items on rows 4 to 17, so its attribute serves as the unlit
    // one. The first item that differs is the highlighted one, and 0 means that none does.
    const uint8_t plain = attr(21, 2);
    for (int item = 1; item <= 14; ++item)
      if (attr(3 + item, 2) != plain) return item;
    return 0;
  }
};

TEST_F(Config, TheMenuFrameAndItsFourteenSettings) {
  // The frame has to be checked while the menu waits for a key, because leaving the menu puts the
  // old screen back.
  s.at_wait([&] {
    EXPECT_EQ(s.text(0, 43, 6), "CONFIG") << s.dump();
    EXPECT_EQ(attr(0, 43), colour_of("RED"));
    EXPECT_EQ(s.rt().screen.cell(1, 0).ch, 201);
    EXPECT_EQ(s.rt().screen.cell(24, 25).ch, 188);
    EXPECT_EQ(s.rt().screen.cell(3, 0).ch, 199);
    EXPECT_EQ(s.rt().screen.cell(22, 25).ch, 182);
    EXPECT_EQ(s.text(2, 1, 24), "     CONFIGURATION      ");
    EXPECT_EQ(attr(2, 1), colour_of("INVERSE2"));
    EXPECT_EQ(s.text(23, 1, 24), "     Select Option      ");
    EXPECT_EQ(attr(23, 1), colour_of("INVERSE1"));
    EXPECT_EQ(s.text(4, 2, 20), "Company Name        ");
    EXPECT_EQ(s.text(17, 2, 20), "High Intensity      ");
    EXPECT_EQ(highlighted_item(), 1);
  });
  s.key(key::kEsc);
  // Taken before the run. Rows 1 to 24 and columns 0 to 25 are the menu's box, corner to corner.
  const std::string before = s.rt().screen.save(1, 0, 24, 25);
  EXPECT_FALSE(s.run([&] { printer::config(s.rt()); }));
  EXPECT_EQ(s.rt().screen.save(1, 0, 24, 25), before);
  // The word CONFIG stands on row 0, outside the saved box, so its removal is checked separately.
  EXPECT_EQ(s.screen_text(0, 43, 6), "      ");
}

TEST_F(Config, ConfirmingTheCompanyNameSavesItTrimmedAndMovesTheListOn) {
  run_option(1, [&] {
    s.at_wait([&] {
      EXPECT_EQ(s.text(10, 32, 16), "[ COMPANY NAME ]") << s.dump();
      EXPECT_EQ(attr(10, 32), colour_of("INVERSE"));
      EXPECT_EQ(s.text(11, 5, 25), "Enter Your Company Name: ");
      EXPECT_EQ(s.text(11, 31, 30), "YOUR COMPANY, INC             ");
      EXPECT_EQ(s.cursor_col(), 31);
    });
    // Ctrl-Y clears the old name; without it the typed letters would go over the front of "YOUR
    // COMPANY, INC" and its end would stay.
    s.key(kCtrlY);
    s.keys("  Acme Freight");
    s.key(key::kEnter);
    // Confirming returns to the menu with the bar one item further down, from 1 to 2.
    s.at_wait([&] { EXPECT_EQ(highlighted_item(), 2) << s.dump(); });
  });
  EXPECT_EQ(saved_text("D_NAME"), "Acme Freight");
  EXPECT_EQ(var_text("D_NAME"), "Acme Freight");
}

TEST_F(Config, EachTextSettingIsSavedTrimmedAndNoLongerThanItsField) {
  // Options 6 and 7 accept a directory only if its key file is there: TERMS.DBF for the first,
  // CUSTOMER.DBF for the second. Empty files will do, since only their presence counts.
  for (const char* dir : {"POSDIR", "ARDIR"}) std::filesystem::create_directories(s.dir().file(dir));
  s.dir().write("POSDIR/TERMS.DBF", "");
  s.dir().write("ARDIR/CUSTOMER.DBF", "");
  const struct {
    int option;
    std::vector<std::string> typed;  // one per field, each after Ctrl-Y, ended by Enter
    std::map<std::string, std::string> saved;
  } cases[] = {
      {1, {std::string(35, 'N')}, {{"D_NAME", std::string(30, 'N')}}},
      {2,
       {" 9 Dock Rd", "Suite 4 ", "Portland, OR 97201"},
       {{"D_ADDR1", "9 Dock Rd"}, {"D_ADDR2", "Suite 4"}, {"D_CITY", "Portland, OR 97201"}}},
      {3, {"(503)555-0199"}, {{"D_TELE", "(503)555-0199"}}},
      {6, {"POSDIR\\"}, {{"D_POSLOC", "POSDIR\\"}}},
      {7, {"ARDIR\\"}, {{"D_CUSLOC", "ARDIR\\"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    run_option(c.option, [&] {
      for (const std::string& t : c.typed) {
        s.key(kCtrlY);
        s.keys(t);
        // An Enter after the 35 letters would find the field already left and go to the menu,
        // where it would open another setting.
        if (t.size() < 30) s.key(key::kEnter);  // a full field moves on by itself
      }
    });
    for (const auto& [var, value] : c.saved) EXPECT_EQ(saved_text(var), value) << var;
  }
}

TEST_F(Config, EscOnAnySettingScreenLeavesTheSettingsAsTheFileHasThem) {
  const struct {
    int option;
    std::vector<int> keys;  // before the Esc
  } cases[] = {
      {1, {'X', 'Y'}},     {2, {'A', key::kEnter, 'B'}},
      {3, {'9'}},          {4, {key::kDown}},
      {5, {kCtrlY}},       {6, {kCtrlY, 'Z'}},
      {7, {'Z'}},          {8, {'Q', kCtrlY}},
      {9, {key::kDown}},   {10, {}},
      {11, {key::kRight}}, {12, {key::kRight}},
      {13, {key::kRight}}, {14, {key::kRight}},
  };
  // Option 4 needs at least one shipper to show a list; with none it returns without reading a
  // key, and the Down and Esc meant for it would reach the menu.
  auto shippers = std::make_shared<Array>();
  for (const char* code : {"PICKUP", "DELIVER", "UPS"}) shippers->push_back(Value::chr(code));
  set_var("ARRSHIP", Value::array(shippers));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    run_option(c.option, [&] {
      for (int k : c.keys) s.key(k);
      s.key(key::kEsc);
      // Esc moves the bar on just as a confirm does: from 3 to 4, while the last item stays at 14.
      s.at_wait([&] { EXPECT_EQ(highlighted_item(), std::min(c.option + 1, 14)) << s.dump(); });
    });
    // Each variable is compared with the file, so a screen that changed the variable before Esc
    // without putting it back would be caught.
    for (const char* var : {"D_NAME", "D_ADDR1", "D_ADDR2", "D_CITY", "D_TELE", "D_SHIPPER", "D_INVLOC", "D_POSLOC",
                            "D_CUSLOC", "D_DBLOC", "D_PRINT", "D_PORT"})
      EXPECT_EQ(var_text(var), saved_text(var)) << var;
    // These four are logical values, for which saved_text would give only its marker, so they are
    // compared as values.
    for (const char* var : {"D_VISUAL", "D_AINDEX", "D_COLOR", "D_INTEN"})
      EXPECT_TRUE(same_value(*s.rt().vars.find(var), saved(var))) << var;
  }
}

TEST_F(Config, ALocationIsAcceptedOnlyWhenEmptyOrWhenItHoldsItsKeyFile) {
  std::filesystem::create_directories(s.dir().file("INVDIR"));
  s.dir().write("INVDIR/INV.DBF", "");
  // "INVDIR" names a directory that exists and holds the file, yet is refused for want of its
  // closing backslash.
  const struct {
    const char* typed;
    bool accepted;
  } cases[] = {{"INVDIR\\", true}, {"INVDIR", false}, {"NOPE\\", false}, {"", true}, {"Q:\\X\\", false}};
  std::string expected;  // what the file holds: the last location accepted
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    if (c.accepted) expected = c.typed;
    bool refused = false;
    run_option(5, [&] {
      s.key(kCtrlY);
      s.keys(c.typed);
      s.key(key::kEnter);
      // A refused location keeps the cursor in the field on row 11; an accepted one has gone back
      // to the menu.
      s.at_wait([&] { refused = s.cursor_row() == 11; });
      // Leaves the field after a refusal, so that run_option's own Esc reaches the menu. After an
      // accepted location this key would end the menu too early.
      if (!c.accepted) s.key(key::kEsc);
    });
    EXPECT_EQ(refused, !c.accepted);
    EXPECT_EQ(saved_text("D_INVLOC"), expected);
  }
}

TEST_F(Config, TheDataDirectoryIsSavedInTheNewDirectoryAndInTheCurrentOne) {
  std::filesystem::create_directories(s.dir().file("DATA"));
  // LOGHEAD.DBF is what makes DATA acceptable as a data directory.
  s.dir().write("DATA/LOGHEAD.DBF", "");
  run_option(8, [&] {
    s.at_wait([&] { EXPECT_EQ(s.text(3, 20, 39), "[ CURRENT DIRECTORY DATABASE LOCATION ]") << s.dump(); });
    s.keys("DATA\\");
    s.key(key::kEnter);
  });
  EXPECT_EQ(var_text("D_DBLOC"), "DATA\\");
  EXPECT_EQ(saved_text("D_DBLOC"), "DATA\\");
  EXPECT_EQ(saved_text("D_DBLOC", "DATA/KOVALOG.CFG"), "DATA\\");

  // Emptied again: the current directory, where both files are one.
  run_option(8, [&] {
    s.key(kCtrlY);
    s.key(key::kEnter);
  });
  EXPECT_EQ(var_text("D_DBLOC"), "");
  EXPECT_EQ(saved_text("D_DBLOC"), "");
}

TEST_F(Config, TheShipperListScrollsPastTenAndAnEmptyListLeavesTheDefault) {
  auto shippers = std::make_shared<Array>();
  for (int i = 1; i <= 12; ++i) {
    std::string code = "SHIP" + std::to_string(i);
    // The default is set below as plain SHIP3, so finding it in the list must not depend on the
    // trailing blanks, and the choice is saved without them.
    code.resize(20, ' ');  // as the SHIPPER field holds it
    shippers->push_back(Value::chr(code));
  }
  set_var("ARRSHIP", Value::array(shippers));
  set_var("D_SHIPPER", Value::chr("SHIP3"));
  // Brings the file into line with the variable just set, so that both give SHIP3 when the screen
  // opens.
  shell::save_settings(s.rt(), "KOVALOG.CFG");
  run_option(4, [&] {
    s.at_wait([&] {
      EXPECT_EQ(s.rt().screen.cell(21, 0).ch, 192) << s.dump();  // the box ends on row 21
      EXPECT_EQ(s.text(11, 5, 29), "Select The Default Shipper ->");
      EXPECT_EQ(s.text(5, 5, 20), "This selection is us");
      EXPECT_EQ(attr(5, 5), colour_of("YELLOW"));
      EXPECT_EQ(s.text(11, 35, 6), "SHIP3 ");  // the list opens on the default, its bar on it
      EXPECT_NE(attr(11, 35), attr(12, 35));
    });
    s.keys({key::kHome});
    s.at_wait([&] {
      EXPECT_EQ(s.text(11, 35, 6), "SHIP1 ") << s.dump();
      // Ten rows, 11 to 20, show SHIP1 to SHIP10 of the twelve.
      EXPECT_EQ(s.text(20, 35, 6), "SHIP10");
    });
    s.keys({key::kEnd});
    // The list has scrolled by two: SHIP12 is on the bottom row.
    s.at_wait([&] { EXPECT_EQ(s.text(20, 35, 6), "SHIP12") << s.dump(); });
    s.key(key::kEnter);
  });
  EXPECT_EQ(saved_text("D_SHIPPER"), "SHIP12");

  set_var("ARRSHIP", Value::array(std::make_shared<Array>()));
  // No keys are queued for the screen itself: it returns at once and the single Esc ends the menu.
  run_option(4, [] {});
  EXPECT_EQ(var_text("D_SHIPPER"), "SHIP12");
}

TEST_F(Config, ThePrinterTypeListAndThePortCheck) {
  run_option(9, [&] {
    s.at_wait([&] { EXPECT_NE(attr(15, 39), attr(16, 39)) << s.dump(); });
    s.key(key::kDown);
    s.key(key::kEnter);
  });
  EXPECT_EQ(saved_text("D_PRINT"), "LASER");

  bool refused = false;
  run_option(10, [&] {
    s.key(kCtrlY);
    s.keys("A");  // not a digit: the picture takes nothing, and an empty port is refused
    s.key(key::kEnter);
    s.keys("4");  // fills the field, which tries to leave, and is refused
    s.at_wait([&] { refused = s.cursor_row() == 11 && s.text(11, 46, 1) == "4"; });
    // Takes the place of the 4 and, filling the one-column field, is accepted without an Enter.
    s.keys("2");
  });
  EXPECT_TRUE(refused);
  EXPECT_EQ(saved_text("D_PORT"), "2");
}

TEST_F(Config, TheYesNoBarsLieOnTheLettersOfTheirPromptsAndStartOnTheValue) {
  // yes_col is the column of the Y. For 43 the prompt "(Y/N)" runs from 42 to 46, with the slash
  // on 44 and the N on 45.
  const struct {
    int option;
    const char* var;
    int yes_col;
  } cases[] = {{11, "D_VISUAL", 43}, {12, "D_AINDEX", 38}, {13, "D_COLOR", 35}, {14, "D_INTEN", 31}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    for (bool start : {true, false}) {
      set_var(c.var, Value::logic(start));
      shell::save_settings(s.rt(), "KOVALOG.CFG");
      run_option(c.option, [&] {
        s.at_wait([&] {
          EXPECT_EQ(s.text(11, c.yes_col - 1, 5), "(Y/N)") << s.dump();
          const uint8_t bar = attr(11, start ? c.yes_col : c.yes_col + 2);
          // The slash lies between the two bars and is never covered, so it gives the plain
          // attribute to compare with.
          EXPECT_NE(bar, attr(11, c.yes_col + 1));
        });
        // Moves to the other answer, Right from Yes or Left from No, so the saved value must be
        // the opposite of the start.
        s.key(start ? key::kRight : key::kLeft);
        s.key(key::kEnter);
      });
      EXPECT_TRUE(same_value(saved(c.var), Value::logic(!start)));
    }
  }
}

TEST_F(Config, TheColourScreenTellsThatTheChangeTakesEffectAtTheNextStart) {
  run_option(13, [&] {
    s.at_wait([&] {
      EXPECT_EQ(s.text(8, 5, 71), "color, low intensity.  Note, you must exit, then reenter the program to")
          << s.dump();
    });
    s.key(key::kEsc);
  });
}

TEST_F(Config, ASaveThatFailsIsAnOpenErrorAndLeavesTheOldFileWhole) {
  const std::string before = file("KOVALOG.CFG");
  // The temporary file of the rewrite cannot be made: a directory holds its name.
  std::filesystem::create_directories(s.dir().file("KOVALOG.CFG." + std::to_string(::getpid()) + ".$$$"));
  // The keys are queued by hand because run_option expects a normal end, while here the error
  // leaves the run before the menu is seen again.
  s.key(key::kEnter);
  s.keys("X");
  s.key(key::kEnter);
  try {
    s.run([&] { printer::config(s.rt()); });
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::OpenError);
  }
  // The new contents go to the temporary file first, so a failure there leaves the settings file
  // byte for byte as it was.
  EXPECT_EQ(file("KOVALOG.CFG"), before);
}

}  // namespace
}  // namespace kova::test
