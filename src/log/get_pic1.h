// GET_PIC1: the input picture a field (or any expression of the current record)
// gets from its type and width, shared by the record editor and the key search.
#pragma once

#include <string>
#include <string_view>

#include "services/value/value.h"

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::shiplog {

// The picture for a value named `name`: "@KS<width>" for short texts ("XXXXX-XXXXXX"
// for GL_ENTRY, CREDIT and DEBIT), "@S20" for texts of 21 or more, nines with the
// decimal point for numbers, "" for everything else.
std::string picture_for(std::string_view name, const Value& value);
// GET_PIC1(name): evaluates the name in the current work area first.
std::string get_pic1(Runtime& rt, std::string_view name);

}  // namespace kova::shiplog
