// The value of the expression language: character, numeric (with display width and
// decimals), date (day number), logical, memo, array and NIL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kova {

enum class Type : char {
  Nil = 'U',
  Char = 'C',
  Num = 'N',
  Date = 'D',
  Logic = 'L',
  Memo = 'M',
  Array = 'A',
};

class Value;
// Arrays are shared by reference, as in the language: assigning an array to a second
// variable makes both names see the same elements.
using Array = std::vector<Value>;
using ArrayPtr = std::shared_ptr<Array>;

// Day numbers are Julian day numbers; 0 is the empty date.
using DayNumber = int32_t;
inline constexpr DayNumber kEmptyDate = 0;

// Display width and decimals of a number (used by STR without width, ?, @ SAY,
// report columns). A width of 0 means "not yet decided": the default rules apply.
struct NumFormat {
  int16_t width = 10;
  int16_t dec = 0;
};

class Value {
 public:
  Value() = default;  // NIL

  static Value chr(std::string s) {
    Value v;
    v.type_ = Type::Char;
    v.s_ = std::move(s);
    return v;
  }
  static Value memo(std::string s) {
    Value v;
    v.type_ = Type::Memo;
    v.s_ = std::move(s);
    return v;
  }
  // A number with an explicit display width and decimals.
  static Value num(double d, int width, int dec) {
    Value v;
    v.type_ = Type::Num;
    v.n_ = d;
    v.fmt_ = {static_cast<int16_t>(width), static_cast<int16_t>(dec)};
    return v;
  }
  // A number whose display follows the customary rules: integers 10 wide, no decimals
  // (wider when they have more than 10 digits); otherwise 10 integer places and `dec`.
  static Value num(double d, int dec = 0);
  static Value date(DayNumber day) {
    Value v;
    v.type_ = Type::Date;
    v.day_ = day;
    return v;
  }
  static Value logic(bool b) {
    Value v;
    v.type_ = Type::Logic;
    v.b_ = b;
    return v;
  }
  static Value array(ArrayPtr a) {
    Value v;
    v.type_ = Type::Array;
    v.a_ = std::move(a);
    return v;
  }
  static Value array(size_t n) { return array(std::make_shared<Array>(n)); }

  Type type() const { return type_; }
  char type_letter() const { return static_cast<char>(type_); }
  bool is_nil() const { return type_ == Type::Nil; }
  bool is_char() const { return type_ == Type::Char; }
  // Character or memo: both behave as text in expressions.
  bool is_text() const { return type_ == Type::Char || type_ == Type::Memo; }
  bool is_num() const { return type_ == Type::Num; }
  bool is_date() const { return type_ == Type::Date; }
  bool is_logic() const { return type_ == Type::Logic; }
  bool is_array() const { return type_ == Type::Array; }

  // Accessors assume the matching type (callers check first).
  const std::string& text() const { return s_; }
  std::string& text() { return s_; }
  double number() const { return n_; }
  NumFormat format() const { return fmt_; }
  int width() const { return fmt_.width; }
  int decimals() const { return fmt_.dec; }
  DayNumber day() const { return day_; }
  bool truth() const { return b_; }
  Array& elements() const { return *a_; }
  const ArrayPtr& array_ptr() const { return a_; }

  void set_format(int width, int dec) { fmt_ = {static_cast<int16_t>(width), static_cast<int16_t>(dec)}; }

 private:
  Type type_ = Type::Nil;
  bool b_ = false;
  NumFormat fmt_{};
  DayNumber day_ = 0;
  double n_ = 0;
  std::string s_;
  ArrayPtr a_;
};

// Exact structural equality (for tests and ASCAN of non-text values): same type and value.
bool same_value(const Value& a, const Value& b);

}  // namespace kova
