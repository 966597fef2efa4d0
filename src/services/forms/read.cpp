// READ: the field loop, the keys that move between fields or end the READ, and the
// VALID and RANGE tests on leaving a field.
#include "services/forms/read.h"

#include "services/forms/gets_buffer.h"
#include "services/keys/key_codes.h"
#include "services/keys/keyboard.h"
#include "services/screen/screen.h"

namespace kova {

namespace {

enum class Leave { None, Next, NextOrEnd, Prev, First, End, Escape, Cleared };

Leave leave_for(int k) {
  switch (k) {
    case key::kEnter: return Leave::NextOrEnd;
    case key::kDown: return Leave::Next;
    case key::kUp: return Leave::Prev;
    case key::kPgDn:
    case key::kPgUp:
    case key::kCtrlEnd:  // also Ctrl-W
      return Leave::End;
    case key::kCtrlHome: return Leave::First;
    case key::kEsc: return Leave::Escape;
    default: return Leave::None;
  }
}

// RANGE lo,hi holds for numbers and dates; other types are not tested.
bool in_range(const Value& v, const std::pair<Value, Value>& r) {
  if (v.is_num() && r.first.is_num() && r.second.is_num())
    return v.number() >= r.first.number() && v.number() <= r.second.number();
  if (v.is_date() && r.first.is_date() && r.second.is_date()) return v.day() >= r.first.day() && v.day() <= r.second.day();
  return true;
}

// Puts the cursor state and READVAR() back however the READ ends (a VALID may throw).
struct ReadGuard {
  Screen& screen;
  Gets& gets;
  bool cursor;
  std::string readvar;
  ~ReadGuard() {
    screen.set_cursor(cursor);
    gets.set_readvar(readvar);
  }
};

}  // namespace

ReadResult read(Screen& screen, Keyboard& keys, Gets& gets, std::string_view waiting_name) {
  std::vector<Get> fields = gets.take();
  ReadResult result;
  gets.set_updated(false);
  if (fields.empty()) {
    result.last_key = keys.lastkey();
    return result;
  }
  ReadGuard guard{screen, gets, screen.cursor_on(), gets.readvar()};
  screen.set_cursor(true);
  const unsigned long clears_at_start = gets.clears();
  auto cleared = [&] { return gets.clears() != clears_at_start; };

  size_t i = 0;
  bool updated = false;
  for (bool reading = true; reading;) {
    Get& field = fields[i];
    GetBuffer buf(field.get(), field.picture);
    bool changed_here = false;
    gets.set_readvar(field.name);
    auto draw = [&] {
      screen.put(field.row, field.col, buf.shown(), field.attr);
      screen.set_pos(field.row, field.col + buf.cursor_column());
    };
    // The variable receives the edited value; false when the buffer holds none.
    auto store = [&] {
      if (!buf.changed()) return true;
      const auto v = buf.value();
      if (!v) return false;
      if (field.set) field.set(*v);
      updated = changed_here = true;
      buf.reload(*v);
      return true;
    };
    Keyboard::WaitHooks hooks;
    hooks.before_proc = [&] { store(); };
    hooks.after_proc = [&] {
      if (cleared()) return true;
      // The procedure may have changed the variable or drawn over the field.
      gets.set_readvar(field.name);
      if (!buf.changed()) buf.reload(field.get());
      draw();
      return false;
    };

    Leave leave = Leave::None;
    while (leave == Leave::None) {
      draw();
      const int k = keys.wait_key(waiting_name, field.name, hooks);
      if (cleared()) {
        leave = Leave::Cleared;
        break;
      }
      Leave want = Leave::None;
      const GetBuffer::Effect effect = buf.key(k, gets.read_insert());
      if (effect == GetBuffer::Effect::Filled) {
        want = Leave::NextOrEnd;  // confirm off: a full field is left as with Enter
      } else if (effect != GetBuffer::Effect::NotMine) {
        continue;
      } else if (k == key::kIns) {
        gets.set_read_insert(!gets.read_insert());
        continue;
      } else {
        want = leave_for(k);
      }
      if (want == Leave::None) continue;
      if (want == Leave::Escape) {
        leave = want;
        break;
      }
      // Leaving by any key but Esc: the value must be one, in range and valid.
      if (!store()) continue;
      if (changed_here && field.range && !in_range(field.get(), *field.range)) continue;
      if (field.valid) {
        const Value before_valid = field.get();
        const Value ok = field.valid();
        if (cleared()) {
          leave = Leave::Cleared;
          break;
        }
        // A VALID that rewrites its variable (clears a refused entry, fills in a
        // choice) shows what it wrote.
        const Value after_valid = field.get();
        if (!same_value(after_valid, before_valid)) buf.reload(after_valid);
        if (!(ok.is_logic() && ok.truth())) continue;
      }
      leave = want;
    }

    if (leave == Leave::Escape) {
      buf.reload(field.get());
      result.escaped = true;
    }
    screen.put(field.row, field.col, buf.shown(), field.attr);
    switch (leave) {
      case Leave::Next:
        if (i + 1 < fields.size()) ++i;
        break;
      case Leave::NextOrEnd:
        if (i + 1 < fields.size()) ++i;
        else reading = false;
        break;
      case Leave::Prev:
        if (i > 0) --i;
        break;
      case Leave::First:
        i = 0;
        break;
      default:
        reading = false;
        break;
    }
  }
  result.last_key = keys.lastkey();
  result.updated = updated;
  gets.set_updated(updated);
  return result;
}

}  // namespace kova
