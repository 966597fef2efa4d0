// Signing in: a password looked up in the suite's user table "KOVAPAS.CFG", or only
// a name when there is no user table; sets THEUSER and P_EXCLUDE.
#pragma once

#include <string>
#include <string_view>

namespace kova {
class Runtime;
}

namespace kova::shell {

// The user table, shared with the other programs of the suite, in D_DBLOC.
inline constexpr std::string_view kUserTable = "KOVAPAS.CFG";
// Records for this program: PROGRAM empty or beginning with this text.
inline constexpr std::string_view kProgramTag = "KOVALOG ";

// GETPASS: true when a user is signed in (already, or now); false when the user left
// with Esc. THEUSER is the user's name afterwards, empty after a refusal; P_EXCLUDE
// the codes of the menus barred to the user. The user table stays open in area 1.
bool getpass(Runtime& rt);
// F_GETPAS: the typed password in THEUSER belongs to a live record of the user table
// (work area 1) for this program; the record pointer is left on the first such.
bool f_getpas(Runtime& rt);
// The menu code of main-menu choices 1 to 4 ("1", "5", "4", "6"; the user table's
// EXCLUDE holds these), or 0 for any other choice.
char menu_code(int choice);
// A choice the signed-in user may not open: its code occurs in P_EXCLUDE.
bool barred(Runtime& rt, int choice);

// DE_CRYPT: the stored form of a password turned back into the password: the text
// without surrounding blanks, the i-th character (from 1) raised by i, modulo 256.
std::string de_crypt(std::string_view scrambled);
// The stored form of a password, which de_crypt turns back: the i-th character (from
// 1) lowered by i, modulo 256. A scramble kept for the other programs of the suite,
// not encryption: the user table must be protected by its directory's permissions.
std::string en_crypt(std::string_view password);

}  // namespace kova::shell
