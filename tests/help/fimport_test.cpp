/*
 * Drives a memo editor with a script of keys and checks what importing a text file through F2 does
 * to the saved text, the screen, the tones and the clock. Each test first queues its keys, pauses
 * and at_wait checks; none of them acts until s.run() starts edit(), which binds the import, runs
 * the editor and takes the script in order. A check must therefore be queued between the keys
 * whose effect it looks at, while results and tones are read after the run.
 */
#include <gtest/gtest.h>

#include <string>

#include "help/fimport.h"
#include "help_fixture.h"
#include "services/keys/key_codes.h"

namespace kova::test {
namespace {

class Fimport : public HelpTest {
 protected:
  // A memo editor offering the import over rows 2 to 20, as the simple editor has it;
  // returns the saved text, or "<ESC>" when the editor was left with Esc.
  std::string edit(const std::string& start = "") {
    Runtime& rt = s.rt();
    // The import as bound, timed: FIMPORT binds itself again when it ends.
    import_ms.clear();
    // Because the import rebinds F2 to itself, this timing wrapper is gone after the first import;
    // a second F2 in the same edit() adds no entry to import_ms.
    rt.keys.set_key(key::kF2, [this, &rt](const std::string& proc, int line, const std::string& var) {
      const int64_t start = s.clock().ticks_ms();
      help::fimport_key(rt)(proc, line, var);
      import_ms.push_back(s.clock().ticks_ms() - start);
    });
    MemoeditOptions opts;
    opts.line_length = 254;
    const MemoeditResult r = rt.memoedit(start, 2, 1, 20, 78, opts);
    // The import leaves F2 bound, so it is cleared here for whatever runs next on the same
    // runtime.
    rt.keys.set_key(key::kF2, {});
    // Only Ctrl-W hands back text, so an empty saved memo ("") stays distinct from an abandoned
    // one.
    return r.exit_key == key::kCtrlW ? r.text : std::string("<ESC>");
  }
  // F2, the name typed and Enter.
  void import(const std::string& name) {
    s.key(key::kF2);
    s.keys(name);
    s.key(key::kEnter);
  }
  // Lets a refusal's wait run out before the next key.
  void let_refusal_pass() { s.script().pause_ms(10000); }

  std::vector<int64_t> import_ms;  // how long the first import took
};

TEST_F(Fimport, PromptBoxThenTheFileIsTypedInAtTheCursorWithScreenAndColourPutBack) {
  write("NOTE.TXT", "one\r\ntwo\tend");
  s.rt().screen.say(13, 0, "under the box");
  s.rt().screen.setcolor("W/N");
  s.keys("AB");
  // Leaves the cursor between A and B, so the imported text must land there: "A", the file, then
  // "B".
  s.key(key::kLeft);
  s.key(key::kF2);
  s.at_wait([&] {
    EXPECT_EQ(text(13, 5, 69), "This routine will merge a text file with your current file/memo/mail.") << s.dump();
    EXPECT_EQ(text(14, 5, 17), "Enter FILE NAME: ");
    EXPECT_EQ(text(12, 0, 1), "\xDA");
    EXPECT_EQ(text(15, 79, 1), "\xD9");
    EXPECT_EQ(attr(13, 5), colour_of("INVERSE"));
    EXPECT_EQ(s.rt().gets.readvar(), "TFILE");
    EXPECT_FALSE(s.rt().keys.is_bound(key::kF2)) << "no import inside an import";
  });
  s.keys("NOTE.TXT");
  s.key(key::kEnter);
  s.at_wait([&] {
    EXPECT_TRUE(s.rt().keys.is_bound(key::kF2));
    EXPECT_EQ(s.rt().screen.setcolor().substr(0, 3), "W/N");
    EXPECT_TRUE(s.rt().gets.read_insert()) << "the text is inserted, not typed over";
  });
  s.key(key::kCtrlW);
  std::string saved;
  ASSERT_FALSE(s.run([&] { saved = edit(); }));
  // CR LF starts a new line; the tab goes in as the editor's tab.
  EXPECT_EQ(saved,
            "Aone\r\ntwo end"
            "B");
  // The editor's window begins at column 1, so of "under the box" only the "u" in column 0 was
  // still showing when the box opened.
  EXPECT_EQ(text(13, 0, 2), "u ") << "the rows under the box are put back";
}

TEST_F(Fimport, LimitsControlCharactersAndNulDecideWhatArrives) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string saved;    // the text after Ctrl-W
    const char* refusal;  // "" when none
  };
  const std::string k32000(32000, 'x');
  // The control character check covers 512 bytes: 511 letters put \x03 inside it and the file is
  // refused, while 512 letters put \x07 just past it. That one then acts as a Del key at the end
  // of the text, where there is nothing to delete, and "z" follows.
  const Case cases[] = {
      {"exactly 32000 bytes", k32000, k32000, ""},
      {"32001 bytes", k32000 + "x", "", "File exceeds limit of 32K..."},
      {"Del in the first 512", std::string(100, 'a') + "\x07" + "b", "",
       "Not a Text File, or contains control characters..."},
      {"PgDn as the 512th", std::string(511, 'a') + "\x03", "", "Not a Text File, or contains control characters..."},
      {"Del after 512 is typed as Del", std::string(512, 'a') + "\x07" + "z", std::string(512, 'a') + "z", ""},
      {"a NUL ends the text", std::string("abc") + '\0' + "def", "abc", ""},
      {"a NUL past the first piece", std::string(600, 'q') + '\0' + "rest", std::string(600, 'q'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("IN.TXT", c.bytes);
    import("IN.TXT");
    if (*c.refusal) {
      s.at_wait([&] {
        EXPECT_EQ(text(14, 5, static_cast<int>(std::string(c.refusal).size())), c.refusal) << s.dump();
        EXPECT_EQ(attr(14, 5), colour_of("RBLINK"));
      });
      // Without the pause, Ctrl-W would end the refusal's wait instead of saving.
      let_refusal_pass();
    }
    s.key(key::kCtrlW);
    std::string saved;
    ASSERT_FALSE(s.run([&] { saved = edit(); }));
    EXPECT_EQ(saved, c.saved);
  }
}

TEST_F(Fimport, RefusalsSoundTheirTonesWaitThreeSecondsAndChangeNothing) {
  write("BIG.TXT", std::string(32001, 'x'));
  write("CTL.TXT",
        "\x01"
        "abc");
  struct Case {
    const char* name;
    const char* message;
    double first_hz, second_hz;
  };
  const Case cases[] = {
      {"MISSING.TXT", "File not found...", 3432, 2323},
      {"BIG.TXT", "File exceeds limit of 32K...", 2323, 3432},
      {"CTL.TXT", "Not a Text File, or contains control characters...", 3432, 2323},
      {"CT?.TXT", "File cannot be read...", 3432, 2323},  // a mask: FILE() finds it, no open does
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tones add up over the cases, and each case expects exactly its own two.
    s.rt().tone.log().clear();
    import(c.name);
    let_refusal_pass();
    s.key(key::kCtrlW);
    std::string saved;
    ASSERT_FALSE(s.run([&] { saved = edit("kept"); }));
    EXPECT_EQ(saved, "kept");
    const auto& tones = s.tones().recent();
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[0].frequency, c.first_hz);
    EXPECT_EQ(tones[1].frequency, c.second_hz);
    ASSERT_EQ(import_ms.size(), 1u);
    // The tones' own durations count on the clock in addition to the 3000 ms wait.
    EXPECT_EQ(import_ms[0], 3000 + tones[0].duration_ms + tones[1].duration_ms) << "the refusal stays up to 3 seconds";
  }
  // A key ends the wait at once.
  import("MISSING.TXT");
  s.key('k');
  s.key(key::kCtrlW);
  std::string saved;
  ASSERT_FALSE(s.run([&] { saved = edit(); }));
  EXPECT_EQ(saved, "") << "the key that ended the wait is not typed in";
}

TEST_F(Fimport, EscOrAnEmptyNameChangesNothingAndF2WorksAgain) {
  write("A.TXT", "alpha");
  // Leaves the prompt by Esc and then by an empty name; the third F2 works only if both ways out
  // bound the key again.
  s.key(key::kF2);
  s.key(key::kEsc);
  s.key(key::kF2);
  s.key(key::kEnter);  // an empty name
  import("A.TXT");
  s.key(key::kCtrlW);
  std::string saved;
  ASSERT_FALSE(s.run([&] { saved = edit(); }));
  EXPECT_EQ(saved, "alpha");
  EXPECT_EQ(s.tones().total(), 0);
}

TEST_F(Fimport, ADirectoryIsNotAFileToImport) {
  // Creates SUB as a directory, so the name exists and is still reported as not found.
  write("SUB/X.TXT", "x");
  import("SUB");
  s.at_wait([&] { EXPECT_EQ(text(14, 5, 17), "File not found...") << s.dump(); });
  let_refusal_pass();
  s.key(key::kCtrlW);
  std::string saved;
  ASSERT_FALSE(s.run([&] { saved = edit(); }));
  EXPECT_EQ(saved, "");
}

TEST_F(Fimport, AbandoningTheEditorAfterAnImportKeepsTheOldText) {
  write("A.TXT", "imported");
  import("A.TXT");
  s.key(key::kEsc);
  s.key('Y');  // Abort Edit?
  std::string saved;
  ASSERT_FALSE(s.run([&] { saved = edit("old"); }));
  EXPECT_EQ(saved, "<ESC>");
}

}  // namespace
}  // namespace kova::test
