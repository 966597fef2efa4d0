// The manual viewer's state for one visit: the open manual, the find text, and the
// ways a block reaches the screen. Internal to the help subsystem.
#pragma once

#include <cstdint>
#include <string>

namespace kova {
class Runtime;
}

namespace kova::help {

class Viewer {
 public:
  Viewer(Runtime& rt, int handle) : rt_(rt), handle_(handle) {}

  // The start and the paging loop; returns when the viewer is to be left.
  void run();

 private:
  std::string read_block();
  int64_t position();
  void seek(int64_t pos);
  void clear_all();
  // The block at the cursor, tabs as 8 blanks, with the status line on row 0.
  void show(const std::string& block);
  void status_line();
  // A move in the manual: to `pos` (not before the start) on a cleared screen, then
  // blocks read and shown while the reads are full and the cursor row is above `row`.
  // `one_more` looks at the row from before the last block shown, so the block that
  // took the cursor to `row` is followed by one more (the opening page's way).
  void move(int64_t pos, int row, bool one_more = false);
  // A short read: the last 512 bytes up to the end of the file, from row 0, and the
  // end notice after them.
  void show_end();
  // F1: the viewer's own keys.
  void key_box();
  // F5 (viewer_find.cpp): the chapter list and the find; false when the list was
  // left with Esc, which leaves the viewer.
  bool chapters_and_find();
  void build_chapter_list();
  void search(int64_t back_to);

  Runtime& rt_;
  int handle_;
  std::string find_text_;  // BUFFER1: the last find text of this visit
};

}  // namespace kova::help
