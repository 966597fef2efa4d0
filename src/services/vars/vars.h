// Memory variables: public variables and the private frames of running procedures.
// A procedure's privates are seen by everything it calls and vanish when it returns.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "services/value/value.h"

namespace kova {

class Vars {
 public:
  Vars();

  // Names are compared without regard to case; stored in upper case.
  // The innermost visible variable of that name, or nullptr.
  Value* find(std::string_view name);
  const Value* find(std::string_view name) const;
  bool exists(std::string_view name) const { return find(name) != nullptr; }

  // A variable read as a setting: its text, logical or number, or "", false and 0
  // when there is no such variable or it holds another type.
  std::string text_of(std::string_view name) const;
  bool flag_of(std::string_view name) const;
  double number_of(std::string_view name) const;

  // Assigns to the visible variable; creates a private of the current frame when
  // there is none (the language's rule for assignment to an unknown name).
  void set(std::string_view name, Value v);

  // PUBLIC: declares public variables; an existing public is left unchanged. A new
  // public holds .F.
  void declare_public(std::string_view name);
  // PRIVATE: a new variable in the current frame that hides outer ones (holds NIL
  // until assigned).
  void declare_private(std::string_view name, Value v = {});

  // Private frames: one per running procedure (see the ProcFrame guard of the Runtime).
  void push_frame();
  void pop_frame();
  size_t depth() const { return frames_.size(); }

  // RELEASE ALL: every variable, public and private, is gone; the frames of the
  // running procedures stay, empty.
  void release_all();
  void release(std::string_view name);

  // Names of every visible variable matching a mask ("D_*", "PD_*", "*"), in upper case.
  std::vector<std::string> matching(std::string_view mask) const;

 private:
  using Table = std::map<std::string, Value, std::less<>>;
  Table publics_;
  std::vector<Table> frames_;  // frames_[0] belongs to the outermost procedure
};

// Wildcard match of a DOS-style mask: '*' any run, '?' one character; no regard to case.
bool mask_match(std::string_view mask, std::string_view name);

}  // namespace kova
