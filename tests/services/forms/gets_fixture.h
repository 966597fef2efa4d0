// Harness of the form tests: a screen shown by a headless terminal, a key script on a
// virtual clock, a keyboard, the get list and memory variables held by name.
#pragma once

#include <map>
#include <string>

#include "services/files/clock.h"
#include "services/forms/gets.h"
#include "services/forms/read.h"
#include "services/keys/keyboard.h"
#include "services/screen/headless_terminal.h"
#include "services/screen/screen.h"
#include "services/value/value.h"

namespace kova::test {

struct FormHarness {
  VirtualClock clock{LocalTime{2026, 12, 22, 9, 0, 0, 0}};
  HeadlessTerminal term{clock};
  Screen screen;
  Keyboard keys{term, clock};
  Gets gets;
  std::map<std::string, Value> vars;

  FormHarness() { term.attach(screen); }
  ScriptedKeys& script() { return term.script(); }

  // A GET on the variable `name` (created with `start` when given).
  Get get(const std::string& name, int row, int col, const std::string& picture = {}) {
    Get g;
    g.name = name;
    g.row = row;
    g.col = col;
    g.picture = picture;
    g.get = [this, name] { return vars[name]; };
    g.set = [this, name](const Value& v) { vars[name] = v; };
    return g;
  }
  void add(const std::string& name, Value start, int row, int col, const std::string& picture = {}) {
    vars[name] = std::move(start);
    gets.add(screen, get(name, row, col, picture));
  }
  ReadResult run_read(std::string_view caller = "TESTPROC") { return read(screen, keys, gets, caller); }
};

}  // namespace kova::test
