// @ ... SAY of a value: TRANSFORM with a picture, the @ SAY display form without.
#include "services/screen/screen.h"

#include "services/value/picture.h"
#include "services/value/value.h"

namespace kova {

void Screen::say(int row, int col, const Value& value, std::string_view picture) {
  std::string shown = picture.empty() ? picture::display(value, true) : picture::transform(value, picture);
  say(row, col, shown);
}

}  // namespace kova
