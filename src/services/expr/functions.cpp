// The function registry: names in upper case, definitions that keep their address
// when replaced, so compiled calls may hold on to them.
#include "services/expr/functions.h"

#include <cctype>

#include "services/expr/builtin_args.h"

namespace kova {

namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

Functions::Functions() {
  expr::register_text_functions(*this);
  expr::register_number_functions(*this);
  expr::register_date_functions(*this);
  expr::register_array_functions(*this);
  expr::register_misc_functions(*this);
}

void Functions::put(std::string_view name, FunctionBody body, bool program) {
  std::string key = upper(name);
  auto it = defs_.find(key);
  if (it == defs_.end()) it = defs_.emplace(key, std::make_unique<FunctionDef>()).first;
  it->second->name = key;
  it->second->body = std::move(body);
  it->second->program = program;
}

void Functions::add(std::string_view name, FunctionBody body) { put(name, std::move(body), false); }

void Functions::add_program(std::string_view name, FunctionBody body) { put(name, std::move(body), true); }

const FunctionDef* Functions::find(std::string_view name) const {
  // Names in compiled calls are upper case already; others are folded first.
  auto it = defs_.find(name);
  if (it == defs_.end()) {
    bool folded = true;
    for (char c : name) folded = folded && !std::islower(static_cast<unsigned char>(c));
    if (folded) return nullptr;
    it = defs_.find(upper(name));
    if (it == defs_.end()) return nullptr;
  }
  return it->second.get();
}

}  // namespace kova
