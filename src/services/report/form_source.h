// The readable source of a report form: "key = value" lines for the page and one
// "column" section per column, turned into a Form (and from there into a .FRM file).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "services/report/form.h"

namespace kova::report {

// A source line that cannot be read: the message starts with "line N: ".
class FormSourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The source, line by line (blank lines and lines starting with "#" are skipped):
//
//   title = KOVA SHIPPING LOG;Header Report      page keys: title, group, group heading,
//   page width = 80                              subgroup, subgroup heading, page width,
//   column                                       lines per page, left margin, right margin,
//     contents = LOG                             double spacing, summary, new page per
//     heading = Log;Number                       group, no eject before, eject after,
//     width = 12                                 plain (yes/no)
//     total = no                                 column keys: contents, heading, width,
//                                                decimals, total
//
// A value runs from after the first "=" to the end of the line, blanks around it
// removed. Every column needs its contents and width. Numbers are 0 to 65535.
Form parse_form_source(std::string_view source);

}  // namespace kova::report
