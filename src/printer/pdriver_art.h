// The words PRINTER DRIVER in large letters of block characters, for the printer
// set-up screen.
#pragma once

#include <array>
#include <string_view>

namespace kova::printer {

// Six rows of code page 437 block characters (219, 220, 223) and their shade (176).
const std::array<std::string_view, 6>& printer_driver_letters();

}  // namespace kova::printer
