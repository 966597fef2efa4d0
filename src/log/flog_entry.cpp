// FLOG as the header browse runs it: F3 opens FLOGDET's detail browse.
#include "log/flog.h"
#include "log/flogdet.h"

namespace kova::shiplog {

int flog(Runtime& rt, int mode, int column) { return flog_with(rt, mode, column, log_details); }

}  // namespace kova::shiplog
