// Playing a key script against the virtual clock.
#include "services/keys/scripted_keys.h"

namespace kova {

void ScriptedKeys::keys(std::string_view bytes) {
  // Going through unsigned char keeps bytes from 0x80 up as 128 to 255; a plain char could turn
  // them into negative codes.
  for (unsigned char c : bytes) items_.emplace_back(static_cast<int>(c));
}

void ScriptedKeys::keys(std::initializer_list<int> codes) {
  for (int c : codes) items_.emplace_back(c);
}

void ScriptedKeys::key(int code) { items_.emplace_back(code); }

void ScriptedKeys::burst(std::string_view bytes) {
  Burst b;
  for (unsigned char c : bytes) b.codes.push_back(c);
  // An empty burst must never enter the script: poll_key takes codes.front() and begin() + 1
  // without checking.
  if (!b.codes.empty()) items_.emplace_back(std::move(b));
}

void ScriptedKeys::burst(std::initializer_list<int> codes) {
  if (codes.size() > 0) items_.emplace_back(Burst{std::vector<int>(codes)});
}

void ScriptedKeys::pause_ms(int64_t ms) {
  if (ms > 0) items_.emplace_back(Pause{ms});
}
void ScriptedKeys::mouse(const MouseEvent& ev) { items_.emplace_back(ev); }
void ScriptedKeys::at_wait(std::function<void()> check) { items_.emplace_back(Check(std::move(check))); }

void ScriptedKeys::discard_typed() {
  typed_.clear();
  while (!items_.empty() && std::holds_alternative<Burst>(items_.front())) items_.pop_front();
}

std::optional<int> ScriptedKeys::idle(int64_t timeout_ms) {
  if (timeout_ms < 0) throw InputEnded{"the key script ran out while the program waits for a key"};
  // Polls are counted as well as time because a poll with timeout 0 adds nothing to idle_ms_ and
  // would otherwise go on for ever. Both totals run over the whole script and are never reset. The
  // test comes before the sleep, so a refused wait does not move the clock.
  if (++idle_polls_ > idle_limit_polls_ || idle_ms_ + timeout_ms > idle_limit_ms_)
    throw InputEnded{"the key script ran out and the program kept waiting"};
  idle_ms_ += timeout_ms;
  clock_.sleep_ms(timeout_ms);
  return std::nullopt;
}

std::optional<int> ScriptedKeys::poll_key(int64_t timeout_ms) {
  if (!typed_.empty()) {
    int k = typed_.front();
    typed_.pop_front();
    return k;
  }
  while (!items_.empty()) {
    Item& front = items_.front();
    if (auto* pause = std::get_if<Pause>(&front)) {
      // A pause longer than the wait is used up in parts. With 500 ms of pause and a timeout of
      // 200, the clock moves 200, 300 stay in the script and no key comes; a next call with 400
      // sleeps the 300 and looks at the following item with 100 left. A negative timeout sits
      // through the whole pause.
      if (timeout_ms >= 0 && pause->ms > timeout_ms) {
        pause->ms -= timeout_ms;
        clock_.sleep_ms(timeout_ms);
        return std::nullopt;
      }
      clock_.sleep_ms(pause->ms);
      if (timeout_ms >= 0) timeout_ms -= pause->ms;
      items_.pop_front();
      continue;
    }
    if (auto* code = std::get_if<int>(&front)) {
      int k = *code;
      items_.pop_front();
      return k;
    }
    if (auto* burst = std::get_if<Burst>(&front)) {
      // The rest is copied out before pop_front, which destroys the burst this pointer refers to.
      // typed_ is empty here, so assign overwrites no waiting key.
      typed_.assign(burst->codes.begin() + 1, burst->codes.end());
      int k = burst->codes.front();
      items_.pop_front();
      return k;
    }
    if (auto* ev = std::get_if<MouseEvent>(&front)) {
      // Copied and taken off before the hook runs, so that a hook which polls again finds the next
      // item and not this event.
      MouseEvent e = *ev;
      items_.pop_front();
      if (hook_) hook_(e);
      // A mouse event ends the call without a key even when the timeout is negative, so a caller
      // waiting without limit must be ready for an empty result.
      return std::nullopt;
    }
    // A checkpoint: taken off first, so that a check which waits itself goes on with
    // the rest of the script.
    Check check = std::move(std::get<Check>(front));
    items_.pop_front();
    check();
  }
  return idle(timeout_ms);
}

}  // namespace kova
