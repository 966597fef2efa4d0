// Pictures: "@" function letters and templates, as TRANSFORM and @ ... SAY use them.
#pragma once

#include <string>
#include <string_view>

#include "services/value/value.h"

namespace kova::picture {

struct Picture {
  std::string functions;  // the letters after "@" ("!", "K", "R", "Z", "B", ...)
  int scroll_width = 0;   // the n of "@S<n>", 0 when absent
  std::string tmpl;       // the template after the functions (may be empty)
  bool has(char f) const { return functions.find(f) != std::string::npos; }
};

Picture parse(std::string_view pic);

// A template character that stands for a character of the value (9 # X ! A N L Y);
// any other is a literal.
bool is_placeholder(char c);

// TRANSFORM(value, picture).
std::string transform(const Value& v, std::string_view pic);

// How a value shows without a picture: `?` form (logicals ".T."/".F.") or the @ SAY
// form (logicals "T"/"F"); numbers in their display width, dates as DTOC.
std::string display(const Value& v, bool say_form = false);

}  // namespace kova::picture
