// The function registry: names in upper case, each definition shared with the calls
// that run it and with the compiled calls that remember it.
#include "services/expr/functions.h"

#include <cctype>

#include "services/expr/builtin_args.h"
#include "services/value/text.h"

namespace kova {

Functions::Functions() {
  expr::register_text_functions(*this);
  expr::register_number_functions(*this);
  expr::register_date_functions(*this);
  expr::register_array_functions(*this);
  expr::register_misc_functions(*this);
}

void Functions::put(std::string_view name, FunctionBody body, bool program) {
  // A new definition rather than an edited one: a call of the old one may be running.
  std::string key = text::upper(name);
  defs_[key] = std::make_shared<const FunctionDef>(FunctionDef{key, std::move(body), program});
  ++generation_;
}

void Functions::add(std::string_view name, FunctionBody body) { put(name, std::move(body), false); }

void Functions::add_program(std::string_view name, FunctionBody body) { put(name, std::move(body), true); }

std::shared_ptr<const FunctionDef> Functions::find(std::string_view name) const {
  // Names in compiled calls are upper case already; others are folded first.
  auto it = defs_.find(name);
  if (it == defs_.end()) {
    bool folded = true;
    for (char c : name) folded = folded && !std::islower(static_cast<unsigned char>(c));
    if (folded) return nullptr;
    it = defs_.find(text::upper(name));
    if (it == defs_.end()) return nullptr;
  }
  return it->second;
}

}  // namespace kova
