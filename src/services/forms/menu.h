// Light-bar menus: @ r,c PROMPT text [MESSAGE msg] collects the prompts and MENU TO
// lets the user pick one with the arrows, a prompt's first character or Enter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kova {

class Screen;
class Keyboard;

// SET WRAP and SET MESSAGE TO [row [CENTER]], kept by the caller.
struct MenuSettings {
  bool wrap = false;
  int message_row = 0;  // 0: no messages
  bool message_center = false;
};

class Menu {
 public:
  static constexpr size_t kMaxPrompts = 32;

  struct Prompt {
    int row = 0, col = 0;
    std::string text;
    std::string message;
  };

  // @ r,c PROMPT text [MESSAGE msg]: shows the prompt in the standard colour. Returns
  // false (and adds nothing) when 32 prompts wait already.
  bool prompt(Screen& screen, int row, int col, std::string text, std::string message = {});
  const std::vector<Prompt>& prompts() const { return prompts_; }
  void clear() { prompts_.clear(); }

 private:
  std::vector<Prompt> prompts_;
};

// MENU TO var: the 1-based choice, or 0 on Esc (or without prompts). The highlight
// starts on `start` (1-based; out of range starts on the first). The prompts are
// consumed. Waits under `waiting_name` with `readvar` (the menu variable's name).
int menu_to(Screen& screen, Keyboard& keys, Menu& menu, const MenuSettings& settings, int start,
            std::string_view waiting_name, std::string_view readvar);

}  // namespace kova
