// The mouse driver's functions as the procedures call them by name: M_SET_ON,
// M_SET_OFF, M_CLK_ON, M_CLK_OFF and M_CLK_MAP.
#pragma once

namespace kova {
class Runtime;
}

namespace kova::shell {

class MouseKeys;

// Registers the five functions of the program over `mouse`, which must outlive their
// use (F_EXIT and the start-up find them by name). Each returns a logical. M_CLK_MAP
// takes start, count and key as whole numbers: an argument that is not a number is a
// type mismatch, cells outside the map a subscript range error; either goes to the
// error handler, and the map is left as it was.
void register_mouse_functions(Runtime& rt, MouseKeys& mouse);

}  // namespace kova::shell
