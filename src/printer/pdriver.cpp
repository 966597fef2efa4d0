#include "printer/pdriver.h"

namespace kova {

void pdriver(Runtime&) {}

}  // namespace kova
