// LIST FIELDS: PROCLIST's prompts (table, condition, the field chooser) and FACHOICE,
// the chooser's user function, which collects the fields and writes the list.
#pragma once

namespace kova {
class Runtime;
}

namespace kova::utilities {

void proclist(Runtime& rt);
// FACHOICE(MODE, TEMP1, TEMP2): 0 closes the chooser, 2 continues, 3 continues.
int fachoice(Runtime& rt, int mode, int element, int row);

}  // namespace kova::utilities
