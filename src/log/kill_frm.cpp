// KILL_FRM: one key read without waiting; Esc stops the report.
#include "log/kill_frm.h"

#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"

namespace kova::shiplog {

bool kill_frm(Runtime& rt) { return rt.keys.inkey() != key::kEsc; }

}  // namespace kova::shiplog
