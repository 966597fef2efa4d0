// A report form as the report generator uses it: the page, the title, the groups and
// up to 24 columns, whatever it was read from (a .FRM file or its readable source).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kova::report {

inline constexpr int kMaxColumns = 24;

// The option bits of a form.
inline constexpr uint8_t kNoEjectBefore = 1;  // no form feed before the report
inline constexpr uint8_t kEjectAfter = 2;     // a form feed after the report
inline constexpr uint8_t kPlainPage = 4;      // no page header, page breaks without one

struct FormColumn {
  std::string contents;  // expression
  std::string heading;   // literal text; ";" starts a new heading line
  int width = 10;
  int decimals = 0;
  bool total = false;
};

struct Form {
  std::string title;             // literal text; ";" starts a new line
  std::string group;             // expression, empty when none
  std::string group_heading;     // literal text
  std::string subgroup;          // expression, empty when none
  std::string subgroup_heading;  // literal text
  int page_width = 80;
  int lines_per_page = 58;
  int left_margin = 8;
  int right_margin = 0;
  bool double_space = false;
  bool summary = false;
  bool page_per_group = false;
  uint8_t options = 0;
  std::vector<FormColumn> columns;
};

}  // namespace kova::report
