// The description of one field of a record: its name, type, width and decimals, as a
// table is created with it, a layout declares it and an expression's fields use it.
#pragma once

#include <string>

namespace kova {

struct FieldSpec {
  std::string name;  // upper case where the table layer has read or made it
  char type = 'C';   // C N D L M
  int len = 0;
  int dec = 0;
};

}  // namespace kova
