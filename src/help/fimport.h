// FIMPORT: F2 in a memo editor merges a text file into the text at the cursor by
// queuing the file's whole text as keys, with insert mode on.
#pragma once

#include "services/keys/keyboard.h"

namespace kova {
class Runtime;
}

namespace kova::help {

// The largest file merged, in bytes.
inline constexpr uint64_t kImportLimit = 32000;

// FIMPORT: asks for a file name on rows 12 to 15 and queues the file's text for the
// editor that waits; refuses a missing file, one over the limit, one that cannot be
// opened and one whose first 512 bytes hold an editing key (codes 1, 3, 4, 6, 7).
// The rows, colours and cursor are put back and F2 is bound to it again.
void fimport(Runtime& rt);

// The key procedure for SET KEY: a memo editor that offers the import binds F2 to it
// before the editor runs and removes the binding afterwards:
//   rt.keys.set_key(key::kF2, help::fimport_key(rt));
//   ... rt.memoedit(...) ...
//   rt.keys.set_key(key::kF2, {});
Keyboard::KeyProc fimport_key(Runtime& rt);

}  // namespace kova::help
