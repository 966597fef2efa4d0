// The edit buffer of one input field: the value as the picture shows it, the cursor,
// and what each key does inside the field (typing, moving, deleting, @K, @S, numbers).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/value/value.h"

namespace kova {

class GetBuffer {
 public:
  // What a key did to the field.
  enum class Effect {
    NotMine,  // a key for the READ (Enter, Up, Esc ...): nothing changed
    Done,     // handled inside the field
    Refused,  // a character the picture does not accept
    Filled,   // typed into the last position: the field is left as with Enter
  };

  // Throws RuntimeError (type mismatch) for a value no field can edit (NIL, array).
  GetBuffer(const Value& start, std::string_view picture);

  Effect key(int code, bool insert);

  // The whole buffer, literals included ("03/15/93", "    100.00").
  const std::string& text() const { return buf_; }
  // The columns shown on the screen (an @S field shows a window of the buffer).
  std::string shown() const;
  // The columns a field shows while the cursor is elsewhere: from its start.
  std::string shown_from_start() const { return buf_.substr(0, static_cast<size_t>(shown_width())); }
  int width() const { return static_cast<int>(buf_.size()); }
  int shown_width() const;
  int cursor() const { return pos_; }
  // The cursor's column inside the shown part.
  int cursor_column() const { return pos_ - offset_; }
  // True once a key changed the contents.
  bool changed() const { return buf_ != start_buf_; }
  // The value the buffer holds, of the start value's type; nullopt when it is no value
  // (a date that is not a calendar day).
  std::optional<Value> value() const;
  // Shows a value again (after it was stored), the cursor where it was.
  void reload(const Value& v);

 private:
  bool editable(int i) const;
  int first_editable() const;
  int next_editable(int from) const;  // after `from`; -1 when none
  int prev_editable(int from) const;  // before `from`; -1 when none
  std::optional<char> accept(char c, int i) const;
  void fill(const Value& v);
  void blank_all();
  void move_to(int i);
  void delete_at(int i);
  bool insert_at(int i, char c);
  int run_end(int i) const;  // one past the last editable position of i's run
  Effect type_char(char c, bool insert);
  Effect type_number_key(char c);
  void point_pressed();

  Type type_;
  std::string tmpl_;       // one template character per buffer position
  std::string functions_;  // "@" function letters
  int scroll_ = 0;         // @S width, 0 when none
  std::string buf_;
  std::string start_buf_;
  std::string tail_;  // characters of a text value beyond the field, kept as they were
  NumFormat num_format_{};
  bool memo_ = false;
  int pos_ = 0;
  int offset_ = 0;
  bool pristine_ = true;  // no key handled yet (@K and numbers empty on the first one)
};

}  // namespace kova
