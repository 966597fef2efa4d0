// KILL_FRM: the stop test that report printing calls before every record.
#pragma once

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::shiplog {

// False when the key waiting is Esc (it is taken), true otherwise and when none waits.
bool kill_frm(Runtime& rt);

}  // namespace kova::shiplog
