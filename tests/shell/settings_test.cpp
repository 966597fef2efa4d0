// PUBLIC's variables and arrays, the first-run defaults, and the KOVALOG.CFG round
// trip through the variable save file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "services/files/file_bytes.h"
#include "services/value/error.h"
#include "services/vars/savefile.h"
#include "shell/colorset.h"
#include "shell/settings.h"
#include "support/session/session.h"

namespace kova::shell {
namespace {

// Runs the settings procedures against a fresh session per test, with its own directory and
// variables. The order they rely on is public_vars() to declare the variables, then
// setting_defaults() or restore_settings() to fill them, and save_settings() to write them out.
// The tests look at the results through the variable table, and write or decode save files
// directly where the file's content matters.
struct SettingsTest : ::testing::Test {
  test::Session s;
  Runtime& rt = s.rt();

  // The marker keeps a missing or non-text variable apart from an empty text, so comparing with ""
  // also proves that the variable exists.
  std::string text_of(std::string_view name) {
    const Value* v = rt.vars.find(name);
    return v != nullptr && v->is_text() ? v->text() : std::string("<not text>");
  }
  // A missing variable does not count as false; it must exist and be logical.
  bool is_false(std::string_view name) {
    const Value* v = rt.vars.find(name);
    return v != nullptr && v->is_logic() && !v->truth();
  }
  // A failed ASSERT leaves only this helper; the calling test carries on.
  void write_cfg(const std::string& name, const std::vector<savefile::Entry>& entries) {
    const std::string bytes = savefile::encode(entries);
    ASSERT_TRUE(files::atomic_write(rt.os.fs, s.dir().file(name), bytes).ok());
  }
};

TEST_F(SettingsTest, PublicDeclaresTheSharedVariablesAndFillsTheMenuArrays) {
  // Declared and set before public_vars() runs, to show that declaring it again does not reset it.
  rt.vars.declare_public("D_NAME");
  rt.vars.set("D_NAME", Value::chr("KEPT"));
  public_vars(rt);

  EXPECT_EQ(text_of("D_NAME"), "KEPT");  // an existing public keeps its value
  for (const char* name : {"D_COLOR", "D_CUSTMEMO", "WHITE", "MAGENTA", "ARRSHIP", "OPT1", "KEYSTROKE", "GET_DATA"})
    EXPECT_TRUE(is_false(name)) << name;
  EXPECT_EQ(text_of("THEUSER"), "");
  EXPECT_EQ(text_of("P_EXCLUDE"), "#");
  EXPECT_EQ(rt.screen.text(24, 0, 16), "Loading Arrays  ");

  const Value* misc = rt.vars.find("ARRMISC");
  // Stops the test here if the array is missing, since the lines below dereference the pointer.
  ASSERT_TRUE(misc != nullptr && misc->is_array());
  ASSERT_EQ(misc->elements().size(), 18u);
  // Menu entries are padded to one width: "RUN (DOS COMMAND)" fills all 17 characters, while
  // shorter ones end in blanks.
  for (const Value& e : misc->elements()) EXPECT_EQ(e.text().size(), 17u) << e.text();
  EXPECT_EQ(misc->elements()[9].text(), "PACK DATABASE    ");  // 10 and 11 out of order
  EXPECT_EQ(misc->elements()[10].text(), "MODIFY DATABASE  ");
  EXPECT_EQ(misc->elements()[13].text(), "RUN (DOS COMMAND)");

  const Value* con = rt.vars.find("ARRCON");
  ASSERT_TRUE(con != nullptr && con->is_array());
  ASSERT_EQ(con->elements().size(), 14u);
  // This array has its own width: "Company Name" is 12 characters plus 8 blanks.
  for (const Value& e : con->elements()) EXPECT_EQ(e.text().size(), 20u) << e.text();
  EXPECT_EQ(con->elements()[0].text(), "Company Name        ");
  EXPECT_EQ(con->elements()[13].text(), "High Intensity      ");

  // Publics outlive the procedure that declared them.
  {
    // Calls it inside a procedure frame; the frame's end must not take the arrays away.
    ProcFrame f(rt, "KOVALOG");
    public_vars(rt);
  }
  EXPECT_TRUE(rt.vars.exists("ARRMISC"));
}

TEST_F(SettingsTest, DefaultsPickTheSiblingDirectoriesWhoseTablesExist) {
  std::filesystem::create_directory(s.dir().file("KOVAINV"));
  s.make_table("KOVAINV/INV.DBF", {{"ITEM", 'C', 10, 0}}, {});
  // The directory alone must not be enough: D_CUSLOC stays empty because the table is missing.
  std::filesystem::create_directory(s.dir().file("KOVAAR"));  // without CUSTOMER.DBF
  public_vars(rt);
  setting_defaults(rt);

  // The path starts and ends with a backslash, so a file name can be appended directly.
  EXPECT_EQ(text_of("D_INVLOC"), "\\KOVAINV\\");
  EXPECT_EQ(text_of("D_CUSLOC"), "");
  EXPECT_EQ(text_of("D_POSLOC"), "");
  // Address texts are padded to 30 characters: 17 of name and 13 blanks here, 23 and 7 for D_CITY.
  EXPECT_EQ(text_of("D_NAME"), "YOUR COMPANY, INC             ");
  EXPECT_EQ(text_of("D_ADDR1").size(), 30u);
  EXPECT_EQ(text_of("D_ADDR2").size(), 30u);
  EXPECT_EQ(text_of("D_CITY"), "Anycity, ST 555555-5555       ");
  EXPECT_EQ(text_of("D_TELE").size(), 14u);
  EXPECT_EQ(text_of("D_TELE").substr(12), "  ");
  EXPECT_EQ(text_of("D_SHIPPER"), "UPS");
  EXPECT_EQ(text_of("D_PRINT"), "STANDARD");
  EXPECT_EQ(text_of("D_PORT"), "1");
  EXPECT_EQ(text_of("D_MODULE"), "KOVALOG");
  EXPECT_EQ(text_of("D_DBLOC"), "");
  for (const char* name : {"D_VISUAL", "D_AINDEX", "D_COLOR", "D_INTEN"}) {
    const Value* v = rt.vars.find(name);
    EXPECT_TRUE(v != nullptr && v->is_logic() && v->truth()) << name;
  }
  EXPECT_TRUE(is_false("D_CUSTMEMO"));
}

TEST_F(SettingsTest, SavedSettingsComeBackWithTheirWidthsAndTypes) {
  public_vars(rt);
  setting_defaults(rt);
  save_settings(rt, "KOVALOG.cfg");
  // Changed after saving, so the old values can only come back from the file.
  rt.vars.set("D_NAME", Value::chr("CHANGED"));
  rt.vars.set("D_COLOR", Value::logic(false));
  rt.vars.set("THEUSER", Value::chr("ANN"));

  restore_settings(rt, "kovalog.CFG");  // one file, whatever the case of its name
  EXPECT_EQ(text_of("D_NAME"), "YOUR COMPANY, INC             ");
  EXPECT_TRUE(rt.vars.find("D_COLOR")->truth());
  EXPECT_TRUE(is_false("D_CUSTMEMO"));
  EXPECT_EQ(text_of("THEUSER"), "ANN");  // only D_ variables are in the file
}

TEST_F(SettingsTest, AFileWithoutDColorLeavesItFalseAndTheSchemeMonochrome) {
  write_cfg("KOVALOG.CFG", {{"D_NAME", Value::chr("ACME")}, {"D_INTEN", Value::logic(true)}});
  // Must come first: it creates D_COLOR as false, and the file has no entry to change that.
  public_vars(rt);
  restore_settings(rt, "KOVALOG.CFG");
  EXPECT_EQ(text_of("D_NAME"), "ACME");
  ASSERT_TRUE(is_false("D_COLOR"));
  // D_COLOR is false, so the second argument is true and selects the monochrome scheme.
  colorset(rt, !rt.vars.find("D_COLOR")->truth());  // the start's choice of scheme
  EXPECT_EQ(text_of("WHITE"), "W/N,N/W,,,");
}

TEST_F(SettingsTest, AnExtraDVariableIsRestoredAndSavedAgain) {
  write_cfg("KOVALOG.CFG", {{"D_EXTRA", Value::num(42, 5, 0)}, {"D_PORT", Value::chr("2")}});
  public_vars(rt);
  {
    ProcFrame f(rt, "KOVALOG");  // restored as a private of the start procedure
    restore_settings(rt, "KOVALOG.CFG");
    EXPECT_EQ(rt.vars.find("D_EXTRA")->number(), 42);
    // Saved while the frame is still open, because D_EXTRA is private to it and ends with it.
    save_settings(rt, "COPY.CFG");
  }
  std::string bytes;
  ASSERT_TRUE(files::read_file(rt.os.fs, s.dir().file("COPY.CFG"), bytes, 1 << 20).ok());
  // Both start false, so an entry missing from the copy fails just like one with a wrong type or
  // value.
  bool extra = false, port = false;
  for (const auto& [name, value] : savefile::decode(bytes, "COPY.CFG")) {
    if (name == "D_EXTRA") extra = value.is_num() && value.number() == 42;
    if (name == "D_PORT") port = value.is_text() && value.text() == "2";
  }
  EXPECT_TRUE(extra);
  EXPECT_TRUE(port);
}

TEST_F(SettingsTest, AMissingOrDamagedFileIsAnOpenErrorNamingItAndRestoresNothing) {
  public_vars(rt);
  rt.vars.set("D_NAME", Value::chr("BEFORE"));
  try {
    restore_settings(rt, "KOVALOG.CFG");
    // Reached only if the missing file raised nothing; it ends the test.
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::OpenError);
    EXPECT_EQ(e.subject(), "KOVALOG.CFG");
  }
  std::string damaged = savefile::encode({{"D_NAME", Value::chr("AFTER")}});
  // Cutting two bytes off the end makes a file that exists but is incomplete.
  damaged.resize(damaged.size() - 2);
  ASSERT_TRUE(files::atomic_write(rt.os.fs, s.dir().file("KOVALOG.CFG"), damaged).ok());
  EXPECT_THROW(restore_settings(rt, "KOVALOG.CFG"), RuntimeError);
  // The damaged file held AFTER, so BEFORE shows that neither attempt touched the variable.
  EXPECT_EQ(text_of("D_NAME"), "BEFORE");
}

}  // namespace
}  // namespace kova::shell
