// DBCHOSE and DBCHOSEZ: the key handlers of the log's item chooser and customer
// chooser (DBEDIT user functions); the customer chooser can also add a customer.
#pragma once

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::shiplog {

// DBEDIT protocol: 0 ends the chooser (Esc or Enter; the caller reads LASTKEY()),
// 1 continues, 2 repaints. F5 to F9 search an index, a typed character the current one.
int dbchose(Runtime& rt, int mode, int column);
// As dbchose, and Ctrl-N adds a customer numbered one above the highest number (the
// lowest free one when that does not fit), then edits it on the full-screen form; it
// stays the current record. With no number left it says so and the chooser stays.
int dbchosez(Runtime& rt, int mode, int column);

enum class CustomerAdded { Added, NotLocked, NoNumberLeft };

// The new customer of Ctrl-N: appended under the file lock, numbered and dated, then
// edited on the form. Nothing is appended when the table could not be locked or every
// customer number is in use.
CustomerAdded add_customer(Runtime& rt);

}  // namespace kova::shiplog
