// FINDER and FINDERX: the search value, its box, the seek and the not-found message.
#include "log/finder.h"

#include <cstdlib>
#include <string>

#include "log/get_pic1.h"
#include "services/runtime/runtime.h"
#include "services/value/date.h"
#include "services/value/number.h"
#include "shell/colorset.h"
#include "shell/helpers.h"

namespace kova::shiplog {

namespace {

// Asks for an index key's value in a small box and moves the current area to the record that
// matches. finder takes the order from the function key pressed, while finderx keeps the
// controlling one and puts the typed key back for the input to receive; both then run search.
// There search_value_for shapes the input, and the seek is made with EXACT off. The rows under the
// box and the colour are put back at the end.
constexpr int kTop = 14, kLeft = 10, kBottom = 16, kRight = 72;
constexpr double kMessageSeconds = 2;

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// What the operator is asked for, and how.
struct SearchValue {
  Value start;
  std::string prompt;
  std::string picture;
  bool searchable = true;  // false for logical and memo keys
};

SearchValue search_value_for(Runtime& rt, const std::string& key, bool typed_start) {
  // Tested before the key is evaluated: prompt and width are fixed here, whatever the expression
  // would yield.
  if (contains(key, "RIGHT") && contains(key, "PHONE")) return {Value::chr("    "), "right 4 digits Phone", {}};
  // The key's value on the current record (the phantom one gives blanks of its width).
  const Value sample = rt.eval(key);
  if (sample.is_num()) {
    const Value zero = Value::num(0, sample.width(), sample.decimals());
    return {zero, key, picture_for(key, zero)};
  }
  if (sample.is_date()) return {rt.eval("DATE()"), key, {}};
  if (sample.is_char()) {
    // A phone key gets a 4-wide input when a typed character began the search; from a function key
    // it keeps the key's full width.
    const size_t width = typed_start && contains(key, "PHONE") ? 4 : sample.text().size();
    const Value blanks = Value::chr(std::string(width, ' '));
    return {blanks, key, picture_for(key, blanks)};
  }
  return {{}, key, {}, false};
}

void draw_box(Runtime& rt) {
  rt.screen.clear_rect(kTop, kLeft, kBottom, kRight);
  rt.screen.box(kTop, kLeft, kBottom, kRight);
}

std::string shown(const Value& v) {
  if (v.is_num()) return number::str(v);
  if (v.is_date()) return date::dtoc(v.day());
  if (v.is_char()) return v.text();
  return {};
}

// Steps shared by both searches, on index `order` (already controlling).
void search(Runtime& rt, int order, bool typed_start) {
  table::Area& area = rt.db.current();
  const uint32_t from = area.recno();
  const std::string colour = rt.screen.setcolor();
  shell::use_colour(rt, "GREEN");
  const std::string under = rt.screen.save(kTop, kLeft, kBottom, kRight);
  const std::string key = shell::upper_alltrim(area.index_key(order));
  const SearchValue how = search_value_for(rt, key, typed_start);

  if (how.searchable) {
    draw_box(rt);
    rt.screen.say(kBottom, 62, "KELDWIN");
    rt.screen.set_cursor(true);
    // The input is bound to this variable by the name M->FINDER, and the result is read back from
    // it after the READ.
    rt.vars.declare_private("FINDER", how.start);
    GetOptions opts;
    opts.picture = how.picture;
    rt.at_say_get(15, 12, "Enter " + how.prompt + ": ", "M->FINDER", opts);
    rt.read();
    Value sought = *rt.vars.find("FINDER");
    if (sought.is_char()) {
      std::string& text = sought.text();
      // The input pads its text with blanks, which must not become part of the sought value. For
      // an all-blank entry find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
      // is erased.
      text.erase(text.find_last_not_of(' ') + 1);
    }
    const bool exact = rt.db.exact();
    // The setting belongs to rt.db and not to this search, so the earlier one is kept and put back
    // straight after the seek.
    rt.db.set_exact(false);
    const bool found = area.seek(sought);
    rt.db.set_exact(exact);
    if (!found) {
      draw_box(rt);
      rt.screen.say(15, 12, "SORRY, " + shown(sought) + " NOT FOUND! ");
      shell::ttone(rt, 3223, 1);
      rt.keys.inkey(kMessageSeconds);
      area.go_to(from);
    }
  } else {
    draw_box(rt);
    rt.screen.say(15, 12, "SORRY, BUT I CAN'T FIND A LOGICAL OR MEMO FIELD...");
    shell::ttone(rt, 2323, 1);
    rt.keys.inkey(kMessageSeconds);
  }
  rt.screen.restore(kTop, kLeft, kBottom, kRight, under);
  rt.screen.setcolor(colour);
}

}  // namespace

int finder(Runtime& rt, int offset) {
  ProcFrame frame(rt, "FINDER");
  // The sign of the key code is dropped: a last key of -4 with offset 3 gives order 1, and -8
  // gives order 5.
  const int order = std::abs(rt.keys.lastkey()) - offset;
  table::Area& area = rt.db.current();
  // Checked from left to right, so index_key is not asked for an order below 1.
  if (!area.used() || order < 1 || area.index_key(order).empty()) {
    shell::ttone(rt, 4333, 0.1);
    return 1;
  }
  area.set_order(order);
  search(rt, order, false);
  return 2;
}

int finderx(Runtime& rt) {
  ProcFrame frame(rt, "FINDERX");
  table::Area& area = rt.db.current();
  if (!area.used() || area.index_order() == 0) {
    shell::ttone(rt, 4333, 0.1);
    return 1;
  }
  // Handed back in front of the keys typed after it: a quick typist's whole search.
  rt.keys.put_back(std::string(1, static_cast<char>(rt.keys.lastkey())));
  search(rt, area.index_order(), true);
  return 2;
}

}  // namespace kova::shiplog
