// MISC, the Utilities menu of the main menu's fourth entry, and BKDOOR, which runs
// the chosen utility on top of it and leaves no trace of it on the screen.
#pragma once

namespace kova {
class Runtime;
}

namespace kova::utilities {

// The menu entries in dispatch order (ARRMISC's order).
namespace misc_entry {
inline constexpr int kAppend = 1, kBrowse = 2, kCopy = 3, kCreate = 4, kDelete = 5, kErase = 6, kExitToDos = 7,
                     kIndex = 8, kListFields = 9, kPack = 10, kModify = 11, kRecall = 12, kReturn = 13, kRun = 14,
                     kEditor = 15, kSort = 16, kTypeFile = 17, kZap = 18;
}

// MISC: the menu until Esc or "RETURN TO MENU", with F1 bound to KOVAHELP; every
// table closed and area 1 selected after each utility.
void misc(Runtime& rt);
// BKDOOR(OPT1): the utility of the entry, inside a save and restore of the screen.
void bkdoor(Runtime& rt, int opt1);

}  // namespace kova::utilities
