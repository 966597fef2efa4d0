// The 25 x 80 text screen: cells of (code page 437 byte, PC attribute), the colour
// string in force, the cursor, and a record of the cells changed since the last draw.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "services/screen/color.h"

namespace kova {

class Value;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

enum class BoxLine { Single, Double };

// What changed since the last take_damage(): per row the columns [first, last).
struct Damage {
  struct Span {
    int first = 0, last = 0;
    bool empty() const { return first >= last; }
  };
  std::array<Span, 25> rows{};
  bool any() const;
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  Screen();

  // --- colours ---------------------------------------------------------------------
  // SETCOLOR(spec): applies the string over the colours in force; returns the previous
  // colours in normal form.
  std::string setcolor(std::string_view spec);
  // SETCOLOR() without argument: the colours in force.
  std::string setcolor() const { return color_text(colors_); }
  // SET COLOR TO with nothing: back to "W/N,N/W,N/N,N/N,N/W".
  void set_default_colors() { colors_ = ColorSet{}; }
  const ColorSet& colors() const { return colors_; }
  uint8_t attr(ColorSlot slot) const { return colors_[slot]; }
  // ISCOLOR(): set by the terminal backend.
  bool is_color() const { return is_color_; }
  void set_is_color(bool yes) { is_color_ = yes; }

  // --- writing ---------------------------------------------------------------------
  // @ r,c SAY text: in the standard colour; the cursor ends after the text. Parts
  // outside the screen are cut (negative columns included).
  void say(int row, int col, std::string_view text);
  void say(int row, int col, std::string_view text, uint8_t attr);
  // @ r,c SAY value [PICTURE p]: the value as TRANSFORM or the @ SAY form shows it.
  void say(int row, int col, const Value& value, std::string_view picture = {});
  // Writes text in a colour without moving the cursor (for input fields and lists).
  void put(int row, int col, std::string_view text, uint8_t attr);
  // CLEAR / CLS: the whole screen in the standard colour, cursor to 0,0.
  void clear();
  // @ r,c CLEAR: blanks from the position to the end of its row; cursor there.
  void clear_to_end_of_row(int row, int col);
  // @ t,l CLEAR TO b,r: blanks the rectangle; cursor to its top left.
  void clear_rect(int top, int left, int bottom, int right);
  // @ t,l TO b,r [DOUBLE], in the standard colour; one row or column draws a line.
  void box(int top, int left, int bottom, int right, BoxLine line = BoxLine::Single);
  // @ t,l,b,r BOX frame: eight characters clockwise from the top-left corner, a ninth
  // (when given) fills the inside.
  void box(int top, int left, int bottom, int right, std::string_view frame);
  // SCROLL(t,l,b,r,n): up n rows (down when negative); 0 or more than the height
  // clears. New rows are blank in the standard colour.
  void scroll(int top, int left, int bottom, int right, int n);
  // Console output of ?, ?? and TYPE at the cursor: CR, LF and BS move it, BEL is
  // silent, text wraps at column 80 and the screen scrolls up at the bottom.
  void console_write(std::string_view bytes);

  // --- saving ----------------------------------------------------------------------
  // SAVESCREEN(t,l,b,r): two bytes per cell (character, attribute), row by row, of the
  // rectangle cut to the screen.
  std::string save(int top, int left, int bottom, int right) const;
  std::string save() const { return save(0, 0, kRows - 1, kCols - 1); }
  // RESTSCREEN(t,l,b,r,image): writes an image back; a short image restores what it
  // holds, a long one the cells that fit.
  void restore(int top, int left, int bottom, int right, std::string_view image);
  void restore(std::string_view image) { restore(0, 0, kRows - 1, kCols - 1, image); }

  // --- cursor ----------------------------------------------------------------------
  int row() const { return row_; }
  int col() const { return col_; }
  void set_pos(int row, int col);
  // SET CURSOR ON / OFF.
  bool cursor_on() const { return cursor_on_; }
  void set_cursor(bool on) { cursor_on_ = on; }

  // --- reading ---------------------------------------------------------------------
  Cell cell(int row, int col) const;
  void set_cell(int row, int col, Cell c);
  // The characters of a row from a column, at most len (bytes in code page 437).
  std::string text(int row, int col, int len) const;
  std::string line(int row) const { return text(row, 0, kCols); }
  // All rows as UTF-8 text, for comparing a screen in tests.
  std::vector<std::string> lines_utf8() const;

  // --- damage ----------------------------------------------------------------------
  Damage take_damage();
  bool damaged() const { return dirty_; }
  void damage_all();
  // Called after every drawing operation that changed a cell, so that the terminal showing this screen can
  // keep up while the program works without waiting for a key. Whoever installs it
  // must outlive the screen or remove it.
  void set_change_hook(std::function<void()> hook) { change_hook_ = std::move(hook); }

 private:
  static bool inside(int row, int col) { return row >= 0 && row < kRows && col >= 0 && col < kCols; }
  void write(int row, int col, Cell c);
  void fill(int top, int left, int bottom, int right, Cell c);
  void new_console_line();
  // The end of a drawing operation: tells the change hook when a cell changed.
  void changed();

  std::array<Cell, kRows * kCols> cells_{};
  ColorSet colors_;
  bool is_color_ = true;
  int row_ = 0, col_ = 0;
  bool cursor_on_ = true;
  Damage damage_;
  bool dirty_ = false;  // some span of damage_ is not empty
  std::function<void()> change_hook_;
};

}  // namespace kova
