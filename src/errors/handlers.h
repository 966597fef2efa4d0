// The error handlers the services hand run-time errors to: each builds the error
// text and passes it to SHOW_ERR; a division by zero alone is forgiven silently.
#pragma once

#include <string>
#include <string_view>

#include "services/value/value.h"

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::errors {

// Expression errors: a "zero divide" yields operand1 for a modulus (a model with "%")
// and 0 for a division, with nothing shown or logged; anything else goes to SHOW_ERR.
Value expr_error(Runtime& rt, std::string_view procedure, int line, std::string_view description,
                 std::string_view model, const Value& operand1, const Value& operand2, const Value& operand3);
// Undefined identifiers, missing EXTERNALs, subscripts on what is not an array.
[[noreturn]] void undef_erro(Runtime& rt, std::string_view procedure, int line, std::string_view description,
                             std::string_view model, std::string_view name);
// Errors of statements (type mismatch, expression error, RUN error).
[[noreturn]] void misc_error(Runtime& rt, std::string_view procedure, int line, std::string_view description,
                             std::string_view model);
// A file that cannot be opened or created; `dos_error` is the DOS error code of the
// failed operation.
[[noreturn]] void open_error(Runtime& rt, std::string_view procedure, int line, std::string_view description,
                             std::string_view model, std::string_view file, int dos_error);
// Table errors: database required, lock required, exclusive required, ...
[[noreturn]] void db_error(Runtime& rt, std::string_view procedure, int line, std::string_view description);

// Errors no handler can recover from ("out of memory", "multiple errors"): the text
// on row 24 and in the error file, then the program ends (Quit with code 1).
[[noreturn]] void end_with_error(Runtime& rt, std::string_view procedure, std::string_view description);

// The start-up hook the services call before the entry procedure; it does nothing.
void errorsys(Runtime& rt);

// Installs the dispatch of every run-time error to its handler by the error's class;
// a further error raised while one of them runs ends the program with "multiple
// errors". Printer errors go to PRINT_ERRO.
void install_error_handlers(Runtime& rt);

// "Proc FLOG line 0, type mismatch": the text every handler starts from.
std::string error_text(std::string_view procedure, int line, std::string_view description);

}  // namespace kova::errors
