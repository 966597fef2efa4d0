// The pending input fields: adding shows them, CLEAR GETS forgets them.
#include "services/forms/gets.h"

#include "services/forms/gets_buffer.h"
#include "services/screen/screen.h"
#include "services/value/text.h"

namespace kova {

void Gets::add(Screen& screen, Get get) {
  get.name = text::upper(get.name);
  get.attr = screen.attr(ColorSlot::Enhanced);
  // The buffer is built before anything is drawn or stored, so when its constructor throws, the
  // field is neither shown nor pending.
  const GetBuffer shown(get.get ? get.get() : Value(), get.picture);
  screen.put(get.row, get.col, shown.shown(), get.attr);
  screen.set_pos(get.row, get.col + shown.shown_width());
  pending_.push_back(std::move(get));
}

void Gets::add_after_say(Screen& screen, std::string_view say_text, Get get) {
  screen.say(get.row, get.col, say_text);
  // A text of 5 characters at column 10 puts the field at column 16.
  get.col += static_cast<int>(say_text.size()) + 1;
  add(screen, std::move(get));
}

void Gets::clear_gets() {
  pending_.clear();
  // Counted even when the list is already empty, as it is once take() has handed the fields to a
  // READ.
  ++clears_;
}

}  // namespace kova
