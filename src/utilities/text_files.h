// The Utilities entries that reach outside the tables: TYPE (PRINT) FILE (FTYPEIT), the
// SIMPLE EDITOR (EDITOR), RUN (DOS COMMAND) (FRUN) and EXIT TO DOS.
#pragma once

#include <cstdint>

namespace kova {
class Runtime;
}

namespace kova::utilities {

// The largest file the simple editor takes, in bytes.
inline constexpr uint64_t kEditorLimit = 32000;

// FTYPEIT: a text file to the screen in 20-byte pieces (Esc stops, Enter slows it) or
// to the printer in 512-byte pieces up to a Ctrl-Z.
void ftypeit(Runtime& rt);
// EDITOR: a text file of up to 32000 bytes in the memo editor, F2 importing a file;
// a new name is created holding one space. The file is replaced only through a
// synced temporary, so a failed write leaves the old one whole.
void editor(Runtime& rt);
// FRUN: a command through the command processor, the screen saved around it, then a
// pause unless the text begins with "COMMAND" (an interactive shell, left with exit).
void frun(Runtime& rt);
// EXIT TO DOS: the start-up screen back, "EXITING BKDOOR", and the program ends
// (throws Quit) without the main menu's question.
[[noreturn]] void exit_to_dos(Runtime& rt);

}  // namespace kova::utilities
