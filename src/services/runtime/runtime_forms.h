// How procedures describe an input field to the Runtime: the picture, the VALID
// condition (an expression text or a call of the program) and the RANGE bounds.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "services/value/value.h"

namespace kova {

struct GetOptions {
  std::string picture;
  // VALID as an expression text, compiled when the field is added and evaluated in
  // the Runtime's context each time the field is left.
  std::string valid;
  // VALID as a call of the program; used instead of the text when given.
  std::function<Value()> valid_call;
  // RANGE lo, hi for numbers and dates.
  std::optional<std::pair<Value, Value>> range;
};

}  // namespace kova
