// A test session: a temporary current directory, a virtual clock, a headless terminal
// with a key script, and the Runtime over them. Screen tests drive procedures through
// it and check text and colour at any cell.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/files/clock.h"
#include "services/files/io.h"
#include "services/keys/key_source.h"
#include "services/print/tone.h"
#include "services/runtime/runtime.h"
#include "services/screen/headless_terminal.h"
#include "services/table/dbf_format.h"
#include "support/temp_dir.h"

namespace kova::test {

class Session {
 public:
  // Starts on 15 March 2024 at 14:05:09 unless told otherwise. The program's file
  // calls go through `io` when given (a seam the test owns over the real files, such as
  // a FaultIO), else straight to the disk.
  explicit Session(LocalTime start = {2024, 3, 15, 14, 5, 9, 0}, io::FileIO* io = nullptr);

  Runtime& rt() { return *rt_; }
  VirtualClock& clock() { return clock_; }
  HeadlessTerminal& terminal() { return terminal_; }
  ScriptedKeys& script() { return terminal_.script(); }
  const TempDir& dir() const { return dir_; }
  // Environment the program sees (KOVA_DRIVE_C, COMSPEC, ...); set before rt() is used.
  void set_env(const std::string& name, const std::string& value) { env_[name] = value; }

  // Key script: keys typed one by one as the program asks for them, and bursts typed
  // at once ahead of the program (a KEYBOARD drops what of a burst is still unread).
  void keys(std::string_view bytes) { script().keys(bytes); }
  void keys(std::initializer_list<int> codes) { script().keys(codes); }
  void key(int code) { script().key(code); }
  void burst(std::string_view bytes) { script().burst(bytes); }
  void burst(std::initializer_list<int> codes) { script().burst(codes); }
  template <typename F>
  void at_wait(F check) {
    script().at_wait(std::function<void()>(check));
  }

  // Runs a procedure until it returns or until the key script runs out while it
  // waits. True when the script ran out (the procedure was still waiting).
  bool run(const std::function<void()>& procedure);

  // What the person sees on the terminal after the last draw.
  std::string text(int row, int col, int len) const { return terminal_.text(row, col, len); }
  // A whole row, with trailing blanks removed.
  std::string row_text(int row) const;
  // The 25 rows as UTF-8 lines, for a failing check's message: EXPECT_...() << s.dump().
  std::string dump() const;
  uint8_t attr(int row, int col) const { return terminal_.cell(row, col).attr; }
  // The colour of a cell as a colour pair ("W+/B"), to compare with the program's
  // colour strings.
  std::string colour(int row, int col) const;
  int cursor_row() const { return terminal_.cursor_row(); }
  int cursor_col() const { return terminal_.cursor_col(); }
  // What the screen buffer holds now (drawn or not).
  std::string screen_text(int row, int col, int len) const { return rt_->screen.text(row, col, len); }

  // Sounds: every TONE the program asked for (the latest ones kept) and the terminal
  // bells they rang.
  const ToneLog& tones() const { return rt_->tone.log(); }
  int bells() const { return terminal_.bells(); }

  // A table made in the test, in the current directory: the fields and the rows
  // (values in field order; NIL leaves a field blank). Memo fields get their .DBT.
  using Row = std::vector<Value>;
  void make_table(const std::string& name, const std::vector<FieldSpec>& fields, const std::vector<Row>& rows);
  // USE of a table of the current directory in the current work area; throws
  // RuntimeError (open error) when it cannot be opened.
  void use(const std::string& name, const std::string& alias = {}, const std::vector<std::string>& indexes = {});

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
