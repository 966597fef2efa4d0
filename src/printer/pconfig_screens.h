// The fixed parts of the fourteen setting screens: box rows, title and the yellow
// explanatory lines.
#pragma once

#include <string_view>
#include <vector>

namespace kova::printer {

struct ExplanatoryLine {
  int row = 0, col = 0;
  std::string_view text;
};

struct SettingScreen {
  int top = 0, bottom = 0;  // box rows; columns 0 to 79 (setting 4's bottom grows)
  std::string_view title;
  std::vector<ExplanatoryLine> lines;
};

// Setting 1 to 14.
const SettingScreen& setting_screen(int option);

}  // namespace kova::printer
