// PRINT_ERRO: the operator's answer to a printer that cannot take output: Ignore,
// Retry, Break, send the rest to a File, or Quit.
#pragma once

#include <string_view>

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::errors {

// Asks on row 0 and waits for I, R, B, F or Q (other keys are ignored). True asks the
// failed output to be tried again (after F on the print file named), false drops it
// and printing goes on. B throws Break, Q throws Quit (code 0). On I, R and F the
// console and device switches are those the printing statement had.
bool print_erro(Runtime& rt, std::string_view procedure, int line);

}  // namespace kova::errors
