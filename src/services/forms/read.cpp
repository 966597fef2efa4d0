// READ: the field loop, the keys that move between fields or end the READ, and the
// VALID and RANGE tests on leaving a field.
#include "services/forms/read.h"

#include <functional>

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
  if (v.is_date() && r.first.is_date() && r.second.is_date())
    return v.day() >= r.first.day() && v.day() <= r.second.day();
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

// Moves to the field the leaving key asks for; false when the READ ends.
bool move_to_next_field(Leave leave, size_t& i, size_t fields) {
  switch (leave) {
    case Leave::Next:
      if (i + 1 < fields) ++i;
      return true;
    case Leave::NextOrEnd:
      if (i + 1 == fields) return false;
      ++i;
      return true;
    case Leave::Prev:
      if (i > 0) --i;
      return true;
    case Leave::First: i = 0; return true;
    default: return false;
  }
}

// One visit of the READ to one field: keys edit its buffer until one leaves it.
class FieldVisit {
 public:
  FieldVisit(Screen& screen, Keyboard& keys, Gets& gets, Get& field, std::function<bool()> cleared)
      : screen_(screen),
        keys_(keys),
        gets_(gets),
        field_(field),
        buf_(field.get(), field.picture),
        cleared_(std::move(cleared)) {
    gets_.set_readvar(field_.name);
    hooks_.before_proc = [this] { store(); };
    hooks_.after_proc = [this] {
      if (cleared_()) return true;
      // The procedure may have changed the variable or drawn over the field.
      gets_.set_readvar(field_.name);
      if (!buf_.changed()) buf_.reload(field_.get());
      draw();
      return false;
    };
  }

  // Edits until a key leaves the field (or CLEAR GETS ends the READ); the field is
  // shown from its start as it stands at the end, its old value back after Esc.
  Leave run(std::string_view waiting_name) {
    Leave leave = Leave::None;
    while (leave == Leave::None) {
      draw();
      const int k = keys_.wait_key(waiting_name, field_.name, hooks_);
      if (cleared_()) {
        leave = Leave::Cleared;
        break;
      }
      const Leave want = wanted_leave(k);
      if (want == Leave::None) continue;
      if (want == Leave::Escape) {
        leave = want;
        break;
      }
      leave = may_leave(want);
    }
    if (leave == Leave::Escape) buf_.reload(field_.get());
    screen_.put(field_.row, field_.col, buf_.shown_from_start(), field_.attr);
    return leave;
  }

  bool updated() const { return updated_; }

 private:
  void draw() {
    screen_.put(field_.row, field_.col, buf_.shown(), field_.attr);
    screen_.set_pos(field_.row, field_.col + buf_.cursor_column());
  }

  // The variable receives the edited value; false when the buffer holds none.
  bool store() {
    if (!buf_.changed()) return true;
    const auto v = buf_.value();
    if (!v) return false;
    if (field_.set) field_.set(*v);
    updated_ = true;
    buf_.reload(*v);
    return true;
  }

  // What key `k` asks for after the buffer has had it: None while it edits.
  Leave wanted_leave(int k) {
    const GetBuffer::Effect effect = buf_.key(k, gets_.read_insert());
    if (effect == GetBuffer::Effect::Filled)
      return Leave::NextOrEnd;  // confirm off: a full field is left as with Enter
    if (effect != GetBuffer::Effect::NotMine) return Leave::None;
    if (k == key::kIns) {
      gets_.set_read_insert(!gets_.read_insert());
      return Leave::None;
    }
    return leave_for(k);
  }

  // Leaving by any key but Esc: the value must be one, in range and valid; None
  // keeps the cursor in the field.
  Leave may_leave(Leave want) {
    if (!store()) return Leave::None;
    if (updated_ && field_.range && !in_range(field_.get(), *field_.range)) return Leave::None;
    if (field_.valid) {
      const Value before_valid = field_.get();
      const Value ok = field_.valid();
      if (cleared_()) return Leave::Cleared;
      // A VALID that rewrites its variable (clears a refused entry, fills in a
      // choice) shows what it wrote.
      const Value after_valid = field_.get();
      if (!same_value(after_valid, before_valid)) buf_.reload(after_valid);
      if (!(ok.is_logic() && ok.truth())) return Leave::None;
    }
    return want;
  }

  Screen& screen_;
  Keyboard& keys_;
  Gets& gets_;
  Get& field_;
  GetBuffer buf_;
  std::function<bool()> cleared_;
  Keyboard::WaitHooks hooks_;
  bool updated_ = false;  // the variable took an edited value during this visit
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
    FieldVisit visit(screen, keys, gets, fields[i], cleared);
    const Leave leave = visit.run(waiting_name);
    updated = updated || visit.updated();
    if (leave == Leave::Escape) result.escaped = true;
    reading = move_to_next_field(leave, i, fields.size());
  }
  result.last_key = keys.lastkey();
  result.updated = updated;
  gets.set_updated(updated);
  return result;
}

}  // namespace kova
