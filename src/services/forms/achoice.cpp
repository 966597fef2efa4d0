// ACHOICE: moving the highlight over selectable items, scrolling the window, and the
// conversation with the user function.
#include "services/forms/achoice.h"

#include <algorithm>

#include "services/keys/key_codes.h"
#include "services/keys/keyboard.h"
#include "services/screen/screen.h"
#include "services/value/text.h"

namespace kova {

namespace {

// Keeps the highlight, the top of the window and the item count of one list, while the loop below
// turns keys into moves on it. A pass draws, lets the user function answer, waits for a key and
// notes in mode what that key led to, which the function learns on the next pass. Indices are
// 0-based inside and become 1-based on the way out. Whether an item may be chosen is looked up on
// every question and not stored, so the function can change it between keys.
class Chooser {
 public:
  Chooser(Screen& screen, const AchoiceArgs& a) : screen_(screen), a_(a) {
    if (a.items)
      for (const Value& v : *a.items) {
        // Indices below count_ therefore lead to texts, which item() relies on.
        if (!v.is_text() || v.text().empty()) break;
        ++count_;
      }
    height_ = std::max(1, a.bottom - a.top + 1);
    width_ = std::max(1, a.right - a.left + 1);
    cur_ = std::clamp(a.initial_item - 1, 0, std::max(count_ - 1, 0));
    // A barred start gives way to the next free item, or else to one before it; with none free,
    // cur_ stays where it was put.
    if (!selectable(cur_)) {
      int s = next(cur_);
      if (s < 0) s = prev(cur_);
      if (s >= 0) cur_ = s;
    }
    // With 20 items, 5 rows, initial item 10 and initial row 2, cur_ is 9 and top_ is 7. An
    // initial row of 8 gives top_ 1, which keep_visible() then raises to 5 so that the highlight
    // is in the window.
    top_ = std::clamp(cur_ - std::max(a.initial_row, 0), 0, std::max(count_ - height_, 0));
    keep_visible();
  }

  int count() const { return count_; }
  int cur() const { return cur_; }
  int row() const { return cur_ - top_; }

  bool selectable(int i) const {
    if (i < 0 || i >= count_) return false;
    const Value& s = a_.selectable;
    if (s.is_logic()) return s.truth();
    if (s.is_array()) {
      const Array& flags = s.elements();
      if (static_cast<size_t>(i) < flags.size() && flags[static_cast<size_t>(i)].is_logic())
        return flags[static_cast<size_t>(i)].truth();
    }
    return true;
  }
  bool any_selectable() const {
    for (int i = 0; i < count_; ++i)
      if (selectable(i)) return true;
    return false;
  }
  int next(int from) const {
    for (int i = from + 1; i < count_; ++i)
      if (selectable(i)) return i;
    return -1;
  }
  int prev(int from) const {
    // The cap lets a caller pass count() to start at the last item, as End does.
    for (int i = std::min(from, count_) - 1; i >= 0; --i)
      if (selectable(i)) return i;
    return -1;
  }
  // The selectable item nearest to `target`, looking forward first.
  int nearest(int target) const {
    target = std::clamp(target, 0, count_ - 1);
    if (selectable(target)) return target;
    const int n = next(target);
    return n >= 0 ? n : prev(target);
  }

  void go(int i) {
    if (i < 0) return;
    cur_ = i;
    keep_visible();
  }
  void page(int delta) {
    // Window and highlight move by the same distance, so the row is kept in mid-list: with 20 free
    // items in 5 rows, top_ 5 and cur_ 7 become 10 and 12 for a delta of 5.
    top_ = std::clamp(top_ + delta, 0, std::max(count_ - height_, 0));
    go(nearest(cur_ + delta));
  }
  // The next selectable item after the current one whose first character is `k`.
  void go_to_key(int k) {
    if (k < 32 || k > 255 || count_ == 0) return;
    const char want = text::upper(static_cast<char>(k));
    // The current item is tried last: with 5 items and cur_ 3 the order is 4, 0, 1, 2, 3.
    for (int step = 1; step <= count_; ++step) {
      const int i = (cur_ + step) % count_;
      const std::string& t = item(i);
      const size_t at = t.find_first_not_of(' ');
      if (at != std::string::npos && text::upper(t[at]) == want && selectable(i)) {
        go(i);
        return;
      }
    }
  }

  void draw() const {
    for (int r = 0; r < height_; ++r) {
      const int i = top_ + r;
      std::string text = i < count_ ? item(i) : std::string();
      text.resize(static_cast<size_t>(width_), ' ');
      ColorSlot slot = ColorSlot::Standard;
      // Being barred wins over being current, so a barred current item is not highlighted.
      if (i < count_ && !selectable(i))
        slot = ColorSlot::Unselected;
      else if (i == cur_ && i < count_)
        slot = ColorSlot::Enhanced;
      screen_.put(a_.top + r, a_.left, text, screen_.attr(slot));
    }
    screen_.set_pos(a_.top + row(), a_.left);
  }

 private:
  const std::string& item(int i) const { return (*a_.items)[static_cast<size_t>(i)].text(); }
  void keep_visible() {
    if (cur_ < top_) top_ = cur_;
    if (cur_ >= top_ + height_) top_ = cur_ - height_ + 1;
  }

  Screen& screen_;
  const AchoiceArgs& a_;
  int count_ = 0;
  int height_ = 1, width_ = 1;
  int cur_ = 0, top_ = 0;
};

}  // namespace

int achoice(Screen& screen, Keyboard& keys, const AchoiceArgs& args) {
  using namespace achoice_mode;
  Chooser list(screen, args);
  const bool udf = static_cast<bool>(args.function);
  int mode = kIdle;
  for (;;) {
    if (!list.any_selectable()) {
      if (!udf) return 0;
      mode = kNoItem;
    }
    list.draw();
    if (udf) {
      // Element 0 when the list holds no item at all.
      const int element = list.count() > 0 ? list.cur() + 1 : 0;
      const int reply = args.function(mode, element, list.row());
      if (reply == achoice_reply::kAbort) return 0;
      // Selecting a barred item has no effect: the loop goes on to wait for a key.
      if (reply == achoice_reply::kSelect && list.selectable(list.cur())) return list.cur() + 1;
      if (reply == achoice_reply::kGoToKey) list.go_to_key(keys.lastkey());
      // The function may have barred items, and the highlight may have moved, so the window is
      // drawn again before the wait.
      list.draw();
    }
    const int k = keys.wait_key("ACHOICE", "");
    const bool none = !list.any_selectable();
    mode = none ? kNoItem : kIdle;
    if (none && !udf) return 0;
    const int cur = list.cur();
    switch (k) {
      case key::kUp:
        if (list.prev(cur) < 0)
          mode = kTopHit;
        else
          list.go(list.prev(cur));
        break;
      case key::kDown:
        if (list.next(cur) < 0)
          mode = kBottomHit;
        else
          list.go(list.next(cur));
        break;
      case key::kPgUp:
        if (list.prev(cur) < 0)
          mode = kTopHit;
        else
          list.page(-std::max(1, args.bottom - args.top + 1));
        break;
      case key::kPgDn:
        if (list.next(cur) < 0)
          mode = kBottomHit;
        else
          list.page(std::max(1, args.bottom - args.top + 1));
        break;
      case key::kHome:
      case key::kCtrlPgUp: list.go(list.nearest(0)); break;
      case key::kEnd:
      case key::kCtrlPgDn: list.go(list.prev(list.count())); break;
      case key::kEnter:
        if (!udf) return cur + 1;
        mode = kException;
        break;
      case key::kEsc:
      case key::kLeft:
      case key::kRight:
        if (!udf) return 0;
        mode = kException;
        break;
      default:
        if (udf)
          mode = kException;
        else
          list.go_to_key(k);
        break;
    }
    // With nothing to choose, Up or Down has just set a hit; the function is told kNoItem instead.
    if (none && udf) mode = kNoItem;
  }
}

}  // namespace kova
