// MENU TO: the light bar over the prompts, their messages, and the keys that move it.
#include "services/forms/menu.h"

#include <algorithm>

#include "services/keys/key_codes.h"
#include "services/keys/keyboard.h"
#include "services/screen/screen.h"
#include "services/value/text.h"

namespace kova {

namespace {

// The character that picks a prompt: its first one that is not a blank.
char pick_char(const std::string& text) {
  // A blank or empty prompt gives '\0', which no typed character can match, so such a prompt is
  // reached only by moving the bar.
  const size_t at = text.find_first_not_of(' ');
  return at == std::string::npos ? '\0' : text::upper(text[at]);
}

}  // namespace

bool Menu::prompt(Screen& screen, int row, int col, std::string text, std::string message) {
  // The limit is tested before anything is drawn, so a refused prompt leaves no text on the
  // screen.
  if (prompts_.size() >= kMaxPrompts) return false;
  // Drawing comes first because the next line moves `text` away.
  screen.say(row, col, text);
  prompts_.push_back({row, col, std::move(text), std::move(message)});
  return true;
}

int menu_to(Screen& screen, Keyboard& keys, Menu& menu, const MenuSettings& settings, int start,
            std::string_view waiting_name, std::string_view readvar) {
  // A copy, since the list is cleared at once. A SET KEY procedure that runs during the wait below
  // can fill the same Menu without disturbing the prompts in use here.
  const std::vector<Menu::Prompt> prompts = menu.prompts();
  menu.clear();
  if (prompts.empty()) return 0;
  const int n = static_cast<int>(prompts.size());
  // From here on indexes count from 0: with five prompts, start 3 gives 2, while 0 or 6 gives 0.
  int cur = (start >= 1 && start <= n) ? start - 1 : 0;

  int shown_col = 0, shown_len = 0;  // where the last message went, to blank it
  auto show = [&](int i, bool lit) {
    const auto& p = prompts[static_cast<size_t>(i)];
    screen.put(p.row, p.col, p.text, screen.attr(lit ? ColorSlot::Enhanced : ColorSlot::Standard));
  };
  auto show_message = [&](int i) {
    if (settings.message_row <= 0 || settings.message_row >= Screen::kRows) return;
    const uint8_t std_attr = screen.attr(ColorSlot::Standard);
    // Blanks the old message first, or a shorter one would leave its tail on the row.
    if (shown_len > 0)
      screen.put(settings.message_row, shown_col, std::string(static_cast<size_t>(shown_len), ' '), std_attr);
    const std::string& msg = prompts[static_cast<size_t>(i)].message;
    shown_len = static_cast<int>(std::min<size_t>(msg.size(), Screen::kCols));
    shown_col = settings.message_center ? std::max(0, (Screen::kCols - shown_len) / 2) : 0;
    screen.put(settings.message_row, shown_col, msg, std_attr);
  };
  auto move_to = [&](int i) {
    // Must run before `cur` changes, as it takes the highlight off the old prompt.
    show(cur, false);
    cur = i;
    show(cur, true);
    show_message(cur);
  };

  show(cur, true);
  show_message(cur);
  for (;;) {
    const auto& p = prompts[static_cast<size_t>(cur)];
    screen.set_pos(p.row, p.col);
    // Bound keys run their procedures inside the wait and don't come back here, so a SET KEY on an
    // arrow takes that arrow from the menu.
    const int k = keys.wait_key(waiting_name, readvar);
    switch (k) {
      case key::kEnter: return cur + 1;
      case key::kEsc: return 0;
      case key::kUp:
      case key::kLeft:
        if (cur > 0)
          move_to(cur - 1);
        else if (settings.wrap)
          move_to(n - 1);
        break;
      case key::kDown:
      case key::kRight:
        if (cur + 1 < n)
          move_to(cur + 1);
        else if (settings.wrap)
          move_to(0);
        break;
      case key::kHome: move_to(0); break;
      case key::kEnd: move_to(n - 1); break;
      default: {
        // Drops the blank, control codes, the negative function key codes and the Alt-letters
        // above 255.
        if (k < 33 || k > 255) break;
        const char want = text::upper(static_cast<char>(k));
        // The search starts after the current prompt and tries it last: with n = 3 and cur = 1 the
        // order is 2, 0, 1. Among prompts sharing a first character, the next one wins.
        for (int step = 1; step <= n; ++step) {
          const int i = (cur + step) % n;
          if (pick_char(prompts[static_cast<size_t>(i)].text) == want) {
            move_to(i);
            return i + 1;
          }
        }
        break;
      }
    }
  }
}

}  // namespace kova
