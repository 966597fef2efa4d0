// Text substitution of & variables, skipping string literals so that a literal "&"
// (a printer code, a heading) stays as written.
#include "services/expr/macro.h"

#include <cctype>

#include "services/expr/node.h"
#include "services/vars/vars.h"

namespace kova::expr {

namespace {

bool is_name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Calls `on_macro(pos)` for each & outside quotes; returns false when it finds none.
template <typename F>
bool scan(std::string_view s, F&& on_macro) {
  bool found = false;
  char prev = 0;  // last non-blank character outside strings
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const bool subscript = c == '[' && (is_name_char(prev) || prev == ')' || prev == ']');
    if (c == '"' || c == '\'' || (c == '[' && !subscript)) {
      const size_t end = s.find(c == '[' ? ']' : c, i + 1);
      if (end == std::string_view::npos) return found;  // the parser reports it
      i = end;
      prev = c;
      continue;
    }
    if (c == '&') {
      found = true;
      if (!on_macro(i)) return found;
    }
    if (c != ' ' && c != '\t') prev = c;
  }
  return found;
}

std::string variable_text(ExprContext& ctx, const std::string& name) {
  for (;;) {
    const Value* v = ctx.vars.find(name);
    if (v && v->is_text()) return v->text();
    RuntimeError e =
        v ? RuntimeError(ErrorKind::TypeMismatch, "&_1", {*v}) : RuntimeError(ErrorKind::UndefinedIdentifier);
    e.with_subject(name).in(Place::Macro);
    if (std::optional<Value> s = raise_error(ctx, std::move(e))) {
      if (s->is_text()) return s->text();
      return {};
    }
  }
}

// One round: every & NAME of the text replaced once.
std::string expand_once(ExprContext& ctx, std::string_view s) {
  std::string out;
  size_t copied = 0;
  scan(s, [&](size_t at) {
    size_t j = at + 1;
    if (j >= s.size() || !is_name_start(s[j])) return true;  // a lone & stays for the parser
    std::string name;
    while (j < s.size() && is_name_char(s[j]))
      name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(s[j++]))));
    if (j < s.size() && s[j] == '.') ++j;  // the optional end of the name
    out.append(s.substr(copied, at - copied));
    out += variable_text(ctx, name);
    if (out.size() > kMaxExprText) throw RuntimeError(ErrorKind::ExpressionError, "&_1", {Value::chr(name)});
    copied = j;
    return true;
  });
  out.append(s.substr(copied));
  return out;
}

}  // namespace

bool has_macro(std::string_view text) {
  bool any = false;
  scan(text, [&](size_t at) {
    if (at + 1 < text.size() && is_name_start(text[at + 1])) {
      any = true;
      return false;
    }
    return true;
  });
  return any;
}

std::string expand_macros(ExprContext& ctx, std::string_view text) {
  std::string s(text);
  for (int depth = 0; has_macro(s); ++depth) {
    if (depth >= kMaxMacroDepth) {
      RuntimeError e(ErrorKind::ExpressionError, "&_1", {Value::chr(s.substr(0, 256))});
      e.in(Place::Macro);
      throw e;
    }
    s = expand_once(ctx, s);
  }
  return s;
}

}  // namespace kova::expr
