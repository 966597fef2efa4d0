// Where the driver table and the default-printer file live, the 17 PD_ variables
// that hold the default driver, and the evaluation of a driver's code texts.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::printer {

// PD_NAME, PD_1 ... PD_16, in the order of the driver table's fields.
const std::array<std::string_view, 17>& pd_names();

// "\kova\pdriver.dbf" when that file exists on the current drive, else "pdriver".
std::string driver_table_name(Runtime& rt);
// "\KOVA\PDRIVER.CFG" when that file exists, else "PDRIVER.CFG".
std::string default_printer_file(Runtime& rt);

// Declares the PD_ variables private to the running procedure (empty texts) and
// restores the default-printer file over them. Only the PD_ variables of the file
// are taken: a file that is missing, damaged or not a variable save file raises the
// open error naming it.
void restore_default_printer(Runtime& rt);
// Writes the PD_ variables to the default-printer file (whole, or not at all).
void save_default_printer(Runtime& rt);

// The bytes a code text stands for: the text evaluated as an expression, used only
// when its value is a character string. Empty text, a text that is no expression,
// one of another type or one whose evaluation fails: nothing.
std::optional<std::string> code_bytes(Runtime& rt, std::string_view code_text);

}  // namespace kova::printer
