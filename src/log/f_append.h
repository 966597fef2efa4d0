// F_APPEND: a blank record appended to a shared table under its file lock, with five
// attempts, and the new record numbers (log, customer) taken under that same lock.
#pragma once

#include <functional>
#include <string_view>

namespace kova {
class Runtime;
namespace table {
class Area;
}
}  // namespace kova

namespace kova::shiplog {

// Runs while the file lock is still held, with the new blank record current.
using WhileAppendLocked = std::function<void(table::Area&)>;
// Runs under the file lock before the blank record is appended: what it throws ends
// the append with nothing written.
using BeforeAppend = std::function<void(table::Area&)>;

// F_APPEND(): true when a blank record was appended to the current area (it is then
// current); false when five attempts at the file lock failed or the append itself
// was refused, holding no lock either way. `while_locked` fills what must be decided
// before another station may append (the record's number).
bool f_append(Runtime& rt, const WhileAppendLocked& while_locked = {}, const BeforeAppend& before = {});

// The highest number + 1 (Area::highest_number), for a new record of `area`. A number too wide for the field
// is "field numeric overflow": cut to the field's width it would repeat (or undercut)
// a number already given.
double next_number(table::Area& area, std::string_view field);

// For a new customer: the highest number + 1 while it fits the field, else the lowest
// number from 1 not in use (Area::lowest_free_number); 0 when every number the field can
// hold is in use.
double next_free_number(table::Area& area, std::string_view field);

// Appends as f_append does and, under the same file lock, stores the highest number
// + 1 in `field`: a numeric field gets the number, a text field its digits from the
// left. Two stations appending at once never receive the same number.
bool f_append_numbered(Runtime& rt, std::string_view field);

}  // namespace kova::shiplog
