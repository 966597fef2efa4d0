// The report forms an installation ships ("LOGHEAD.FRM", "LOGDET.FRM"), written from
// share/*.form when the program is built, and put in the current directory when absent.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kova {
class Runtime;
}

namespace kova::data {

struct ShippedForm {
  std::string_view name;   // "LOGHEAD.FRM"
  std::string_view bytes;  // the 1990 bytes of the form
};

std::span<const ShippedForm> shipped_forms();

// Writes each shipped form that the current directory does not hold; a form that is
// there, whatever it holds, is left alone. A form that cannot be written goes to the
// open-error handler.
// A form found in `shipped_dir` (the installation's folder; empty: none) is copied from
// there, any other from the program's own copy.
void make_missing_forms(Runtime& rt, const std::string& shipped_dir = {});

}  // namespace kova::data
