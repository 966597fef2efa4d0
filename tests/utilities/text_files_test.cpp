// TYPE (PRINT) FILE, SIMPLE EDITOR, RUN (DOS COMMAND) and EXIT TO DOS: the file typed
// piece by piece, the editor's new file and refusals, commands with and without the
// pause, and the program left on the start-up screen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "services/value/error.h"
#include "util_fixture.h"
#include "utilities/misc.h"
#include "utilities/text_files.h"

namespace kova::test {
namespace {

class TextFiles : public UtilTest {
 protected:
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(s.dir().file(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) {
    std::ifstream in(s.dir().file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void type_to_screen(const std::string& name) {
    s.keys(name);
    s.key(kEnter);
    s.key(kEnter);  // SCREEN, the first of the bar
  }
};

TEST_F(TextFiles, TypeRunsOnWithTheFilesOwnLineEndsAndStopsAtANul) {
  write("T.TXT", std::string("FIRST LINE\r\nSECOND LINE IS LONGER THAN ONE PIECE\r\nTHIRD\0HIDDEN", 62));
  type_to_screen("t.txt");
  s.script().pause_ms(100);  // past the polls between the pieces, to the last wait
  s.at_wait([&] {
    EXPECT_EQ(row(0), "FIRST LINE") << s.dump();
    EXPECT_EQ(row(1), "SECOND LINE IS LONGER THAN ONE PIECE");
    EXPECT_EQ(row(2), "THIRD");
    EXPECT_EQ(row(3), "PRESS ANY KEY TO CONTINUE...");
  });
  s.key(' ');
  ASSERT_TRUE(run([&] { utilities::ftypeit(s.rt()); })) << s.dump();
  EXPECT_TRUE(heard(244) && heard(64));
}

TEST_F(TextFiles, TypeStopsAtEscAndDrawsControlBytesAsCharacters) {
  std::string binary;
  for (int b = 1; b < 32; ++b)
    if (b != '\r' && b != '\n' && b != 7 && b != 8) binary += static_cast<char>(b);
  write("BIN.DAT", binary + std::string(200, 'X'));
  type_to_screen("bin.dat");
  s.key(kEsc);  // read after the first piece
  s.at_wait([&] {
    EXPECT_EQ(text(0, 0, 20), binary.substr(0, 20)) << s.dump();
    EXPECT_EQ(row(1), "PRESS ANY KEY TO CONTINUE...");  // the rest never shown
  });
  s.key(' ');
  ASSERT_TRUE(run([&] { utilities::ftypeit(s.rt()); })) << s.dump();
  // A name that is no file ends at once, without the bar.
  s.keys("nosuch.txt");
  s.key(kEnter);
  ASSERT_TRUE(run([&] { utilities::ftypeit(s.rt()); })) << s.dump();
}

TEST_F(TextFiles, TypeToThePrinterSendsTheFileUpToACtrlZ) {
  write("P.TXT", std::string(600, 'P') + "\r\nEND\x1AAFTER");
  s.rt().out.set_printer("PRN.OUT");
  s.keys("p.txt");
  s.key(kEnter);
  s.keys({kRight, kEnter});  // PRINTER
  ASSERT_TRUE(run([&] { utilities::ftypeit(s.rt()); })) << s.dump();
  s.rt().out.set_printer("");
  EXPECT_EQ(read("PRN.OUT").substr(0, 605), std::string(600, 'P') + "\r\nEND");
  EXPECT_EQ(read("PRN.OUT").find("AFTER"), std::string::npos);
}

TEST_F(TextFiles, TheEditorCreatesANewFileWithOneSpaceAndSavesItOnCtrlW) {
  s.keys("new.txt");
  s.key(kEnter);
  s.at_wait([&] {
    EXPECT_EQ(row(0).substr(0, 15), "Initial Size: 1") << s.dump();
    EXPECT_NE(row(1).find("[ SIMPLE EDITOR - new.txt ]"), std::string::npos);
    EXPECT_EQ(row(24).substr(0, 56), "Esc (ABORT)    Ctrl W (SAVE)    F1 (HELP)    F2 (IMPORT)");
  });
  s.keys("HELLO");
  s.key(kCtrlW);
  ASSERT_TRUE(run([&] { utilities::editor(s.rt()); })) << s.dump();
  EXPECT_EQ(read("NEW.TXT").substr(0, 5), "HELLO");
}

TEST_F(TextFiles, TheEditorRefusesAFileOver32000BytesAndOneItCannotWrite) {
  const std::string big(32001, 'B');
  write("BIG.TXT", big);
  s.keys("big.txt");
  s.key(kEnter);
  s.at_wait([&] { EXPECT_EQ(row(24), "The file: big.txt is over 32000 bytes, too large to EDIT !!!") << s.dump(); });
  s.key(' ');
  ASSERT_TRUE(run([&] { utilities::editor(s.rt()); })) << s.dump();
  EXPECT_EQ(read("BIG.TXT"), big);
  EXPECT_TRUE(heard(2323));
  if (::geteuid() == 0) GTEST_SKIP() << "root writes a read-only file";
  write("RO.TXT", "KEEP ME");
  ::chmod(s.dir().file("RO.TXT").c_str(), 0444);
  s.keys("ro.txt");
  s.key(kEnter);
  s.keys("CHANGED ");
  s.key(kCtrlW);
  s.at_wait([&] { EXPECT_EQ(row(24), "Can not WRITE the file: ro.txt !!!  THE OLD FILE IS KEPT") << s.dump(); });
  s.key(' ');
  ASSERT_TRUE(run([&] { utilities::editor(s.rt()); })) << s.dump();
  EXPECT_EQ(read("RO.TXT"), "KEEP ME");
}

TEST_F(TextFiles, RunPausesAfterACommandButNotAfterTheCommandProcessor) {
  const std::string out = s.dir().file("OUT.TXT");
  s.rt().screen.say(5, 5, "MENU UNDER");
  s.keys("echo ran >> " + out);
  s.key(kEnter);
  s.at_wait([&] { EXPECT_NE(s.dump().find(" PRESS ANY KEY TO CONTINUE "), std::string::npos) << s.dump(); });
  s.key(' ');
  ASSERT_TRUE(run([&] { utilities::frun(s.rt()); })) << s.dump();
  EXPECT_EQ(read("OUT.TXT"), "ran\n");
  EXPECT_EQ(text(5, 5, 10), "MENU UNDER");  // the screen restored

  // "COMMAND" runs the command processor (here a script standing for one) and comes
  // back without the pause; so does a command that does not exist, with it.
  const std::string comspec = s.dir().file("COMSPEC.SH");
  write("COMSPEC.SH", "#!/bin/sh\necho \"$@\" >> " + out + "\n");
  ::chmod(comspec.c_str(), 0755);
  s.set_env("COMSPEC", comspec);
  s.keys("command");
  s.key(kEnter);
  ASSERT_TRUE(run([&] { utilities::frun(s.rt()); })) << s.dump();
  EXPECT_EQ(read("OUT.TXT"), "ran\n/c command\n");
}

// A command that does not exist, and one that writes a megabyte, come back to the
// pause and then to the screen as it was; the utility works on afterwards.
TEST_F(TextFiles, RunComesBackFromAMissingCommandAndFromMegabytesOfOutput) {
  s.rt().screen.say(5, 5, "MENU UNDER");
  for (const std::string& command : {std::string("no-such-command-kova"), std::string("yes . | head -c 1000000")}) {
    s.keys(command);
    s.key(kEnter);
    s.at_wait([&] { EXPECT_NE(s.dump().find(" PRESS ANY KEY TO CONTINUE "), std::string::npos) << command; });
    s.key(' ');
    ASSERT_TRUE(run([&] { utilities::frun(s.rt()); })) << command << s.dump();
    EXPECT_EQ(text(5, 5, 10), "MENU UNDER") << command;
  }
  const std::string out = s.dir().file("AFTER.TXT");
  s.keys("echo after >> " + out);
  s.key(kEnter);
  s.key(' ');
  ASSERT_TRUE(run([&] { utilities::frun(s.rt()); })) << s.dump();
  EXPECT_EQ(read("AFTER.TXT"), "after\n");
}

TEST_F(TextFiles, ExitToDosShowsTheStartScreenAndTheExitLine) {
  s.rt().screen.say(3, 0, "C:\\>KOVAL");
  s.rt().vars.declare_public("FIRSTSCRN");
  s.rt().vars.set("FIRSTSCRN", Value::chr(s.rt().screen.save()));
  s.rt().screen.clear();
  s.rt().screen.say(10, 10, "UTILITIES MENU");
  int mouse_offs = 0;
  s.rt().funcs.add_program("M_SET_OFF", [&](ExprContext&, std::span<const Value>) {
    ++mouse_offs;
    return Value::num(0);
  });
  s.make_table("A.DBF", {{"A", 'C', 1, 0}}, {});
  s.use("A.DBF");
  bool quit = false;
  try {
    utilities::bkdoor(s.rt(), utilities::misc_entry::kExitToDos);
  } catch (const Quit& q) {
    quit = q.code == 0 && q.farewell == "EXITING BKDOOR";
  }
  EXPECT_TRUE(quit);
  EXPECT_EQ(mouse_offs, 1);
  EXPECT_FALSE(s.rt().db.used(1));
  EXPECT_TRUE(s.rt().screen.cursor_on());
  // Two new lines from row 24 scroll the start screen up two rows.
  EXPECT_EQ(text(1, 0, 9), "C:\\>KOVAL") << s.dump();
  EXPECT_EQ(row(24), "EXITING BKDOOR");
  EXPECT_EQ(text(8, 10, 14), std::string(14, ' '));
}

}  // namespace
}  // namespace kova::test
