// SHOW_ERR: the red window of an unrecoverable error, its line in KOVAERR.TXT, the
// advice for the commonest causes, then the break back to the main loop's recovery.
#pragma once

#include <string_view>

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::errors {

// Shows, logs and advises; leaves by throwing Break once the operator has pressed a
// key (or 60 seconds passed) in each window. Rows 1 to 12, the colour and the cursor
// are put back first.
[[noreturn]] void show_err(Runtime& rt, std::string_view text);

// The advice window for a text: the index of the first matching entry of the advice
// table (searched in the lower-cased text), or -1 when none matches.
int advice_for(std::string_view text);

}  // namespace kova::errors
