// DELETE RECORDS and RECALL RECORDS: the records of a shared table that meet a
// condition marked deleted or recalled one at a time under their record locks.
#pragma once

namespace kova {
class Runtime;
}

namespace kova::utilities {

// FDELETE: marks the records meeting the condition that are not marked yet.
void fdelete(Runtime& rt);
// FRECALL: clears the mark of the marked records meeting the condition.
void frecall(Runtime& rt);

}  // namespace kova::utilities
