// A test session: a temporary current directory, a virtual clock, a headless terminal
// with a key script, and the Runtime over them. Screen tests drive procedures through
// it and check text and colour at any cell.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "services/files/clock.h"
#include "services/files/io.h"
#include "services/runtime.h"
#include "services/screen/headless_terminal.h"
#include "support/temp_dir.h"

namespace kova::test {

class Session {
 public:
  // Starts on 15 March 2024 at 14:05:09 unless told otherwise.
  explicit Session(LocalTime start = {2024, 3, 15, 14, 5, 9, 0});

  Runtime& rt() { return *rt_; }
  VirtualClock& clock() { return clock_; }
  HeadlessTerminal& terminal() { return terminal_; }
  ScriptedKeys& script() { return terminal_.script(); }
  const TempDir& dir() const { return dir_; }
  // Environment the program sees (KOVA_DRIVE_C, COMSPEC, ...); set before rt() is used.
  void set_env(const std::string& name, const std::string& value) { env_[name] = value; }

  // Key script.
  void keys(std::string_view bytes) { script().keys(bytes); }
  void key(int code) { script().key(code); }
  template <typename F>
  void at_wait(F check) { script().at_wait(std::function<void()>(check)); }

  // What the person sees on the terminal after the last draw.
  std::string text(int row, int col, int len) const { return terminal_.text(row, col, len); }
  uint8_t attr(int row, int col) const { return terminal_.cell(row, col).attr; }
  // What the screen buffer holds now (drawn or not).
  std::string screen_text(int row, int col, int len) const { return rt_->screen.text(row, col, len); }

 private:
  TempDir dir_;
  VirtualClock clock_;
  std::unique_ptr<io::FileIO> fs_;
  HeadlessTerminal terminal_;
  std::map<std::string, std::string, std::less<>> env_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Runtime> rt_;
};

}  // namespace kova::test
