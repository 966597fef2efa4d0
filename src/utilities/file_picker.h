// The file picker of the table-name prompts and of erase: a box listing the matching
// files with their sizes and dates, a hint box, and a list chooser over the names.
#pragma once

#include <string>
#include <vector>

#include "services/files/dos_files.h"

namespace kova {
class Runtime;
}

namespace kova::utilities {

// How a picker looks: the table picker's by default, erase's with its own title,
// hint and signature.
struct PickerLook {
  std::string title = "[ PICK A DATABASE ]";
  std::string title_colour = "CYAN";
  int title_col = 19;
  std::string title_words = "PICK A DATABASE";  // rewritten in WHITE from column 21; "" for none
  std::string hint_first = "Highlight a database";
  int hint_box_top = 13;    // the hint box spans 6 rows, its text the 4 inside
  bool signed_box = false;  // "KELDWIN" on the bottom rule
};

// One display line: the name padded or cut to 12, then the size and the date between
// bars that fall under the T pieces of the header rule.
std::string picker_line(const files::DirMatch& file);

// Shows the picker over the files (sorted by name here) and returns the chosen file's
// name, or "" on Esc. The screen is put back as it was.
std::string pick_file(Runtime& rt, std::vector<files::DirMatch> files, const PickerLook& look = {});

}  // namespace kova::utilities
