// Random texts and key sequences through the memo editor, in windows down to one cell:
// nothing reads outside the text, the cursor stays in the window, and a saved text
// always has its line ends as CR LF pairs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "services/forms/memoedit.h"
#include "services/keys/key_codes.h"
#include "services/keys/keyboard.h"
#include "services/screen/headless_terminal.h"
#include "services/screen/screen.h"

namespace kova {
namespace {

// Each of the 200 rounds draws a text, a window, options and keys from one generator, runs the
// editor and checks the saved text. The user function checks the line, column and cursor row
// during the run as well.
TEST(MemoeditRandom, RandomKeysInSmallWindowsKeepTheTextWellFormed) {
  VirtualClock clock{LocalTime{2026, 12, 22, 9, 0, 0, 0}};
  HeadlessTerminal term{clock};
  Screen screen;
  Keyboard keys{term, clock};
  term.attach(screen);
  uint32_t seed = 777;
  // A linear congruential generator that relies on unsigned wrap-around. The fixed seed makes each
  // run draw the same numbers, so a failing round can be repeated. The low eight bits are dropped
  // because they repeat after short cycles. `n` must not be 0.
  auto next = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  // The lengths are given because the second literal holds a NUL, which would otherwise end the
  // string. Drawing single characters yields lone CRs and LFs as well as pairs.
  const std::string alphabet = std::string("ab  c\r\n\t", 8) + std::string("\x8D\x00", 2);
  // Neither Esc nor 23 is listed, so the edit is left to end at the 23 queued last. The final
  // entries are codes that stand for no ordinary character.
  const int key_pool[] = {key::kUp,
                          key::kDown,
                          key::kLeft,
                          key::kRight,
                          key::kHome,
                          key::kEnd,
                          key::kPgUp,
                          key::kPgDn,
                          key::kCtrlPgUp,
                          key::kCtrlPgDn,
                          key::kCtrlHome,
                          key::kCtrlLeft,
                          key::kCtrlRight,
                          key::kIns,
                          key::kDel,
                          key::kBackspace,
                          key::kTab,
                          key::kEnter,
                          10,
                          20,
                          25,
                          'x',
                          ' ',
                          'y',
                          -4,
                          300,
                          0};
  for (int round = 0; round < 200; ++round) {
    std::string text;
    for (uint32_t i = next(60); i > 0; --i) text += alphabet[next(static_cast<uint32_t>(alphabet.size()))];
    const int top = static_cast<int>(next(20)), left = static_cast<int>(next(70));
    // One to five rows and one to ten columns. The largest values reach row 23 and column 78.
    const int bottom = top + static_cast<int>(next(5)), right = left + static_cast<int>(next(10));
    MemoeditOptions opt;
    opt.line_length = static_cast<int>(next(4));  // 0: from the window
    opt.tab_size = static_cast<int>(next(5));
    opt.start_line = static_cast<int>(next(6));
    opt.start_column = static_cast<int>(next(6));
    opt.window_row = static_cast<int>(next(4));
    opt.user_function = [&](int mode, int line, int col) -> Value {
      EXPECT_GE(line, 1);
      EXPECT_GE(col, 0);
      EXPECT_GE(screen.row(), top);
      EXPECT_LE(screen.row(), bottom);
      const bool asked = mode == memoedit_mode::kKey || mode == memoedit_mode::kKeyChanged;
      // Key 23 is exempt so that the closing key is not answered with a wrap toggle. next(4) is
      // drawn only when the earlier conditions hold, and those draws shift the numbers of later
      // rounds.
      return Value::num(asked && keys.lastkey() != 23 && next(4) == 0 ? memoedit_result::kToggleWrap : 0);
    };
    ScriptedKeys& script = term.script();
    for (uint32_t i = 40 + next(60); i > 0; --i) script.key(key_pool[next(sizeof key_pool / sizeof key_pool[0])]);
    // The z occurs in neither the alphabet nor the key pool, so finding it in the result proves
    // that the last typed character was saved.
    script.keys({'z', 23});
    const auto r = memoedit(screen, keys, text, top, left, bottom, right, opt);
    ASSERT_EQ(r.exit_key, 23);
    // Both directions are needed: the first test finds a CR without its LF, the second an LF
    // without its CR.
    for (size_t i = 0; i < r.text.size(); ++i) {
      if (r.text[i] == '\r') {
        ASSERT_TRUE(i + 1 < r.text.size() && r.text[i + 1] == '\n') << round;
      }
      if (r.text[i] == '\n') {
        ASSERT_TRUE(i > 0 && r.text[i - 1] == '\r') << round;
      }
    }
    EXPECT_NE(r.text.find('z'), std::string::npos);
  }
}

}  // namespace
}  // namespace kova
