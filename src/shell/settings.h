// The public settings of the shell: PUBLIC (the D_ settings, colour strings, menu
// arrays and shared scratch variables), the first-run defaults, and "KOVALOG.CFG".
#pragma once

#include <array>
#include <string_view>

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::shell {

// The texts of the Utilities menu (ARRMISC, 17 characters each) and of the
// configuration menu (ARRCON, 20 characters each), in menu order.
const std::array<std::string_view, 18>& arrmisc_texts();
const std::array<std::string_view, 14>& arrcon_texts();

// PUBLIC (a C++ keyword, hence the name): declares every public of the shell (an
// existing one keeps its value, a new one holds .F.), shows "Loading Arrays" on row
// 24, fills ARRMISC and ARRCON, and signs nobody in (THEUSER "", P_EXCLUDE "#").
void public_vars(Runtime& rt);

// The first-run values of the D_ settings. The sibling directories are chosen by
// whether their tables exist on the current drive (\KOVAINV\INV.DBF, ...).
void setting_defaults(Runtime& rt);

// SAVE TO file ALL LIKE D_* / RESTORE FROM file ADDITIVE, with a DOS file name
// ("KOVALOG.CFG", D_DBLOC + "KOVALOG.cfg"). A missing or damaged file raises the open
// error and restores nothing.
void save_settings(Runtime& rt, std::string_view dos_name);
void restore_settings(Runtime& rt, std::string_view dos_name);

}  // namespace kova::shell
