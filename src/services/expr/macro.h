// & substitution: `&NAME` (optionally ended by '.') in an expression text is
// replaced by the text of the character variable NAME before the text is compiled.
#pragma once

#include <string>
#include <string_view>

#include "services/expr/context.h"

namespace kova::expr {

// True when the text holds an & outside its string literals.
bool has_macro(std::string_view text);

// Splices every substitution, again and again while the spliced texts bring in more,
// up to kMaxMacroDepth rounds (then an expression error). A missing variable is an
// undefined identifier, a variable that is not text a type mismatch; both go to the
// handler, which may substitute the text to splice or ask for a retry.
std::string expand_macros(ExprContext& ctx, std::string_view text);

}  // namespace kova::expr
