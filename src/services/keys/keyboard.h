// The keyboard as the program sees it: the type-ahead buffer that KEYBOARD fills, the
// BIOS-style buffer of the mouse driver, INKEY/LASTKEY/NEXTKEY, SET KEY and the wait
// that runs bound keys for READ, MENU TO, ACHOICE, DBEDIT and MEMOEDIT.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/files/clock.h"
#include "services/keys/bios_buffer.h"
#include "services/keys/key_source.h"

namespace kova {

class Keyboard {
 public:
  // Room for KEYBOARD strings; longer strings keep their first keys.
  static constexpr size_t kTypeAheadCapacity = 32768;
  static constexpr size_t kMaxBindings = 32;
  // A SET KEY procedure: the waiting procedure's name, its line (always 0) and the
  // name of the input variable being edited (empty when none).
  using KeyProc = std::function<void(const std::string& proc, int line, const std::string& readvar)>;

  Keyboard(KeySource& source, Clock& clock) : source_(source), clock_(clock) {}

  // KEYBOARD: replaces whatever keys wait - those queued before, the key NEXTKEY
  // looked at, the mouse driver's keys in the BIOS buffer and what the person typed
  // that the terminal holds unread - with the given ones; each byte is one key of that
  // code (0 ... 255).
  void keyboard(std::string_view keys);
  // Puts keys in front of whatever waits, taking nothing away: a key read and handed
  // back so that it is read again first, before the keys typed after it.
  void put_back(std::string_view keys);
  size_t waiting_in_type_ahead() const { return type_ahead_.size(); }

  // INKEY(): the next key or 0, without waiting.
  int inkey();
  // INKEY(seconds): waits up to that long; 0 waits for ever; a negative or not-a-number
  // wait does not wait.
  int inkey(double seconds);
  // Keeps what the screen shows for up to `seconds`, drawn: for a message that the
  // next step would erase before anyone could read it. A key typed meanwhile, or one
  // typed before, ends the pause at once and stays waiting for whatever comes next;
  // keys the program queued with KEYBOARD do not shorten it.
  void hold(double seconds);
  // How long a short message is held that way.
  static constexpr double kReadingSeconds = 1.0;
  // LASTKEY(): the last key taken by INKEY or a wait (0 before any).
  int lastkey() const { return last_key_; }
  // For a form that ends on a key other than the one last read: MEMOEDIT abandoned
  // after "Abort Edit?" reports Esc, not the answer to the question.
  void set_lastkey(int code) { last_key_ = code; }
  // NEXTKEY(): the key INKEY would return next, left in place; 0 when none.
  int nextkey();

  // SET KEY code TO proc; an empty proc removes the binding. Returns false (and binds
  // nothing) when 32 other keys are bound already.
  bool set_key(int code, KeyProc proc);
  bool is_bound(int code) const;
  // Runs the procedure bound to the key as a wait would, for the loops built on
  // INKEY() that hand a key on (F1 for help); false when the key is not bound.
  bool call_bound(int code, std::string_view waiting_name, std::string_view readvar);
  size_t bound_count() const { return bindings_.size(); }

  // The wait of READ, MENU TO, ACHOICE, DBEDIT and MEMOEDIT: a bound key runs its
  // procedure and the wait goes on; returns the first key that is not bound.
  int wait_key(std::string_view waiting_name, std::string_view readvar);
  // The same with a limit in seconds; 0 when it passes without an unbound key.
  int wait_key(std::string_view waiting_name, std::string_view readvar, double seconds);
  // The wait of a form that must act around bound keys: `before_proc` runs before a
  // bound key's procedure (READ stores the field being edited, so the procedure sees
  // it), `after_proc` after it; when after_proc returns true the wait ends with 0 (a
  // CLEAR GETS in the procedure ended the READ). LASTKEY() is then the bound key.
  struct WaitHooks {
    std::function<void()> before_proc;
    std::function<bool()> after_proc;
  };
  int wait_key(std::string_view waiting_name, std::string_view readvar, const WaitHooks& hooks);

  // The BIOS-style buffer the mouse driver stuffs; read after the type-ahead buffer,
  // in order with the keys typed at the terminal.
  BiosKeyBuffer& bios() { return bios_; }

 private:
  static constexpr int64_t kForever = -1;
  std::optional<int> take_waiting();
  std::optional<int> read_key(int64_t timeout_ms);
  int wait_until(std::string_view waiting_name, std::string_view readvar, int64_t timeout_ms,
                 const WaitHooks* hooks = nullptr);
  const KeyProc* binding(int code) const;
  static int64_t to_ms(double seconds);

  KeySource& source_;
  Clock& clock_;
  std::deque<int> type_ahead_;
  std::optional<int> polled_;  // read from the source by NEXTKEY, not yet taken
  BiosKeyBuffer bios_;
  std::vector<std::pair<int, KeyProc>> bindings_;
  int last_key_ = 0;
};

}  // namespace kova
