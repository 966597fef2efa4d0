// The pending input fields of @ ... GET that READ consumes, and the READ state the
// program asks about: READVAR(), UPDATED(), READINSERT() and CLEAR GETS.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/value/value.h"

namespace kova {

class Screen;

// One @ r,c GET var [PICTURE p] [VALID cond] [RANGE lo,hi].
struct Get {
  std::string name;  // the variable or field, as READVAR() gives it (upper case)
  int row = 0, col = 0;
  std::string picture;
  std::function<Value()> get;
  std::function<void(const Value&)> set;
  // VALID: anything but a logical true keeps the cursor in the field.
  std::function<Value()> valid;
  // RANGE lo,hi for numbers and dates: a changed value outside it is refused.
  std::optional<std::pair<Value, Value>> range;
  uint8_t attr = 0x70;  // the enhanced colour in force when the field was added
};

class Gets {
 public:
  // @ r,c GET: the field shows at once in the enhanced colour. Throws RuntimeError
  // (type mismatch) for a variable that holds no editable value.
  void add(Screen& screen, Get get);
  // @ r,c SAY text GET ...: the text at r,c in the standard colour and the field one
  // column after it.
  void add_after_say(Screen& screen, std::string_view say_text, Get get);

  // CLEAR GETS: forgets the pending fields; called during a READ (from a SET KEY
  // procedure) it also ends that READ.
  void clear_gets();
  bool empty() const { return pending_.empty(); }
  size_t size() const { return pending_.size(); }
  const std::vector<Get>& pending() const { return pending_; }

  // READ takes the pending fields (the list is empty afterwards).
  std::vector<Get> take() { return std::exchange(pending_, {}); }

  // READVAR(): the field being edited, empty outside a READ.
  const std::string& readvar() const { return readvar_; }
  void set_readvar(std::string name) { readvar_ = std::move(name); }
  // UPDATED(): whether the last READ changed a field.
  bool updated() const { return updated_; }
  void set_updated(bool yes) { updated_ = yes; }
  // READINSERT(): insert mode of the fields; Ins toggles it during a READ.
  bool read_insert() const { return insert_; }
  void set_read_insert(bool on) { insert_ = on; }
  // The switch itself, for an editor that shares it: a key procedure that sets the
  // mode while the editor runs (a text import) then changes the editor's mode too.
  bool* read_insert_switch() { return &insert_; }
  // Counts CLEAR GETS calls, so a READ knows one happened while it waited.
  unsigned long clears() const { return clears_; }

 private:
  std::vector<Get> pending_;
  std::string readvar_;
  bool updated_ = false;
  bool insert_ = false;
  unsigned long clears_ = 0;
};

}  // namespace kova
