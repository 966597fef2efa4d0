// Keyboard: the order in which waiting keys are taken, timed reads through the clock,
// and the key bindings run by the program's waits.
#include "services/keys/keyboard.h"

#include <algorithm>
#include <cmath>

namespace kova {

void Keyboard::keyboard(std::string_view keys) {
  // The terminal first: a mouse report it still holds may stuff the BIOS buffer.
  source_.discard_typed();
  bios_.clear();
  polled_.reset();  // a key NEXTKEY looked at was waiting too
  type_ahead_.clear();
  if (keys.size() > kTypeAheadCapacity) keys = keys.substr(0, kTypeAheadCapacity);
  for (unsigned char c : keys) type_ahead_.push_back(c);
}

void Keyboard::put_back(std::string_view keys) {
  const size_t room = kTypeAheadCapacity - std::min(kTypeAheadCapacity, type_ahead_.size());
  if (keys.size() > room) keys = keys.substr(0, room);
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) type_ahead_.push_front(static_cast<unsigned char>(*it));
}

std::optional<int> Keyboard::take_waiting() {
  if (!type_ahead_.empty()) {
    int k = type_ahead_.front();
    type_ahead_.pop_front();
    return k;
  }
  if (polled_) return std::exchange(polled_, std::nullopt);
  while (auto word = bios_.take()) {
    if (auto k = decode_key_word(*word)) return k;  // unknown scan codes are dropped
  }
  return std::nullopt;
}

std::optional<int> Keyboard::read_key(int64_t timeout_ms) {
  const int64_t deadline = timeout_ms == kForever ? 0 : clock_.ticks_ms() + timeout_ms;
  for (;;) {
    if (auto k = take_waiting()) return k;
    int64_t remaining = kForever;
    if (timeout_ms != kForever) {
      remaining = deadline - clock_.ticks_ms();
      if (remaining < 0) remaining = 0;
    }
    if (auto k = source_.poll_key(remaining)) return k;
    // Nothing typed: a mouse event may have stuffed the BIOS buffer; look again
    // unless the time is up.
    if (!bios_.empty()) continue;
    if (timeout_ms != kForever && clock_.ticks_ms() >= deadline) return std::nullopt;
  }
}

int64_t Keyboard::to_ms(double seconds) {
  if (!(seconds > 0)) return 0;  // negative and not-a-number: no wait
  double ms = std::round(seconds * 1000.0);
  constexpr double kLongest = 1e12;  // about 30 years; keeps the deadline in range
  return ms > kLongest ? static_cast<int64_t>(kLongest) : static_cast<int64_t>(ms);
}

int Keyboard::inkey() {
  auto k = read_key(0);
  if (k) last_key_ = *k;
  return k.value_or(0);
}

int Keyboard::inkey(double seconds) {
  auto k = read_key(seconds == 0 ? kForever : to_ms(seconds));
  if (k) last_key_ = *k;
  return k.value_or(0);
}

void Keyboard::hold(double seconds) {
  // Only what the person typed cuts it short, not keys the program queued itself.
  if (polled_ || !bios_.empty()) return;
  const int64_t deadline = clock_.ticks_ms() + to_ms(seconds);
  for (;;) {
    const int64_t remaining = std::max<int64_t>(0, deadline - clock_.ticks_ms());
    if (auto k = source_.poll_key(remaining)) {
      polled_ = k;  // kept in place for whatever reads next
      return;
    }
    if (!bios_.empty() || clock_.ticks_ms() >= deadline) return;
  }
}

int Keyboard::nextkey() {
  if (!type_ahead_.empty()) return type_ahead_.front();
  if (polled_) return *polled_;
  // Peeking the BIOS buffer means taking its key; it waits in polled_ from then on.
  if (auto k = take_waiting()) {
    polled_ = k;
    return *k;
  }
  polled_ = source_.poll_key(0);
  if (!polled_ && !bios_.empty()) polled_ = take_waiting();
  return polled_.value_or(0);
}

const Keyboard::KeyProc* Keyboard::binding(int code) const {
  for (const auto& [k, proc] : bindings_)
    if (k == code) return &proc;
  return nullptr;
}

bool Keyboard::is_bound(int code) const { return binding(code) != nullptr; }

bool Keyboard::call_bound(int code, std::string_view waiting_name, std::string_view readvar) {
  const KeyProc* bound = binding(code);
  if (!bound) return false;
  KeyProc proc = *bound;
  proc(std::string(waiting_name), 0, std::string(readvar));
  return true;
}

bool Keyboard::set_key(int code, KeyProc proc) {
  for (auto it = bindings_.begin(); it != bindings_.end(); ++it) {
    if (it->first != code) continue;
    if (proc) {
      it->second = std::move(proc);
    } else {
      bindings_.erase(it);
    }
    return true;
  }
  if (!proc) return true;
  if (bindings_.size() >= kMaxBindings) return false;
  bindings_.emplace_back(code, std::move(proc));
  return true;
}

int Keyboard::wait_until(std::string_view waiting_name, std::string_view readvar, int64_t timeout_ms,
                         const WaitHooks* hooks) {
  const int64_t deadline = timeout_ms == kForever ? 0 : clock_.ticks_ms() + timeout_ms;
  for (;;) {
    int64_t remaining = kForever;
    if (timeout_ms != kForever) remaining = std::max<int64_t>(0, deadline - clock_.ticks_ms());
    auto k = read_key(remaining);
    if (!k) return 0;
    last_key_ = *k;
    const KeyProc* bound = binding(*k);
    if (!bound) return *k;
    // A copy: the procedure may rebind or clear its own key while it runs.
    KeyProc proc = *bound;
    if (hooks && hooks->before_proc) hooks->before_proc();
    proc(std::string(waiting_name), 0, std::string(readvar));
    if (hooks && hooks->after_proc && hooks->after_proc()) return 0;
    if (timeout_ms != kForever && clock_.ticks_ms() >= deadline) return 0;
  }
}

int Keyboard::wait_key(std::string_view waiting_name, std::string_view readvar) {
  return wait_until(waiting_name, readvar, kForever);
}

int Keyboard::wait_key(std::string_view waiting_name, std::string_view readvar, double seconds) {
  return wait_until(waiting_name, readvar, seconds == 0 ? kForever : to_ms(seconds));
}

int Keyboard::wait_key(std::string_view waiting_name, std::string_view readvar, const WaitHooks& hooks) {
  return wait_until(waiting_name, readvar, kForever, &hooks);
}

}  // namespace kova
