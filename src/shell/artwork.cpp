/*
 * Builds the banner words and text pages of the shell as plain vectors of strings, one per screen
 * row, in code page 437 block characters. A word is looked up letter by letter in a small pixel
 * font, enlarged into a grid of half rows, and then folded two half rows at a time into text rows
 * with a shadow. The sizes passed for each word are matched to its letters, so changing a word or
 * its scale means working out rows and width again. Nothing is kept between calls.
 */
#include "shell/artwork.h"

#include <algorithm>
#include <string_view>

namespace kova::shell::artwork {

namespace {

constexpr char kFull = '\xDB';    // 219
constexpr char kLower = '\xDC';   // 220
constexpr char kUpper = '\xDF';   // 223
constexpr char kLight = '\xB0';   // 176
constexpr char kMedium = '\xB1';  // 177

// Five pixel rows per letter; '#' is ink. Each letter is followed by one blank column.
struct Glyph {
  // All five rows of a glyph must be equally long, as half_rows takes the width from the first;
  // letters may differ, and 'I' is only 3 wide.
  char letter;
  std::string_view rows[5];
};

// The blank must stay last: glyph falls back to the final element for a character the font lacks,
// lower-case letters included.
constexpr Glyph kFont[] = {
    {'K', {"#...#", "#..#.", "###..", "#..#.", "#...#"}}, {'O', {".###.", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", ".#.#.", "..#.."}}, {'A', {".###.", "#...#", "#####", "#...#", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#####"}}, {'G', {".####", "#....", "#..##", "#...#", ".###."}},
    {'S', {".####", "#....", ".###.", "....#", "####."}}, {'H', {"#...#", "#...#", "#####", "#...#", "#...#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}},           {'P', {"####.", "#...#", "####.", "#....", "#...."}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#"}}, {' ', {"..", "..", "..", "..", ".."}},
};

const Glyph& glyph(char c) {
  for (const Glyph& g : kFont)
    if (g.letter == c) return g;
  return kFont[sizeof kFont / sizeof kFont[0] - 1];
}

// The word as a pixel grid: each pixel `sx` columns wide and `sy` half rows high,
// starting `top` half rows down, with `gap` more blank columns after each letter.
std::vector<std::vector<bool>> half_rows(std::string_view word, int sx, int sy, int top, size_t gap) {
  // The first `top` lines get no pixels in the loop and stay empty until the padding at the end.
  std::vector<std::vector<bool>> grid(static_cast<size_t>(top + 5 * sy));
  for (char c : word) {
    const Glyph& g = glyph(c);
    const size_t width = g.rows[0].size() + 1;
    for (int h = 0; h < 5 * sy; ++h) {
      auto& line = grid[static_cast<size_t>(top + h)];
      // Integer division repeats each font row sy times: with sy = 3, h = 0 to 2 gives row 0 and h
      // = 3 to 5 gives row 1.
      const std::string_view pixels = g.rows[h / sy];
      for (size_t x = 0; x < width; ++x)
        for (int k = 0; k < sx; ++k) line.push_back(x < pixels.size() && pixels[x] == '#');
      line.insert(line.end(), gap, false);
    }
  }
  // Brings the lines skipped by `top` to the same width as the others, making the grid
  // rectangular.
  size_t width = 0;
  for (const auto& line : grid) width = std::max(width, line.size());
  for (auto& line : grid) line.resize(width, false);
  return grid;
}

// Half rows paired into text rows of half and full blocks, with a light shadow below
// and to the right of the ink, cut or padded to rows x width.
struct Scale {
  int sx, sy, top;
  size_t gap;
};

// Text row r shows half rows 2r and 2r + 1, which doubles the vertical resolution of the screen.
// Ink wins over shadow; a cell without ink is shaded when the cell one row up and one column left
// has ink in either half.
std::vector<std::string> render(std::string_view word, Scale scale, size_t rows, size_t width) {
  auto grid = half_rows(word, scale.sx, scale.sy, scale.top, scale.gap);
  // Anything outside the grid counts as blank, so rows and width may exceed the word's size.
  auto ink = [&](size_t h, size_t x) { return h < grid.size() && x < grid[h].size() && grid[h][x]; };
  std::vector<std::string> out(rows, std::string(width, ' '));
  for (size_t r = 0; r < rows; ++r) {
    for (size_t x = 0; x < width; ++x) {
      const bool up = ink(2 * r, x), down = ink(2 * r + 1, x);
      char c = ' ';
      if (up && down)
        c = kFull;
      else if (up)
        c = kUpper;
      else if (down)
        c = kLower;
      else if (r > 0 && x > 0 && (ink(2 * r - 1, x - 1) || ink(2 * r - 2, x - 1)))
        c = kLight;
      out[r][x] = c;
    }
  }
  return out;
}

std::string centred(std::string_view text, size_t width) {
  // The min keeps the unsigned subtraction from wrapping when the text is wider than the field;
  // resize then cuts its right end. A text of 23 in 75 columns gets 26 blanks on either side, and
  // an odd spare column goes to the right.
  std::string s((width - std::min(width, text.size())) / 2, ' ');
  s += text;
  s.resize(width, ' ');
  return s;
}

}  // namespace

std::vector<std::string> logo_first_page() {
  std::vector<std::string> page;
  page.push_back(std::string(72, kMedium));
  page.push_back(std::string(72, ' '));
  // Four letters of (5 + 1) * 3 columns fill the 72 exactly. The 15 half rows of ink end in the
  // eighth text row, and the ninth has room for the shadow alone.
  for (std::string& row : render("KOVA", {3, 3, 0, 0}, 9, 72)) page.push_back(row);
  page.push_back(std::string(72, ' '));
  page.push_back(std::string(72, kMedium));
  page.push_back(std::string(72, ' '));
  page.push_back("");
  page.push_back(centred("KOVA LOG - shipping log for the KOVA point-of-sale suite", 72));
  return page;
}

// Lines are counted from one in the note below. The page has 16 lines, as many as logo_first_page
// returns.
std::vector<std::string> logo_maker_page() {
  // Line 7 stays blank: LOGO blinks its mark there.
  constexpr std::string_view lines[16] = {
      "",
      "KOVA LOG - shipping log",
      "",
      "Records every shipment: customer, ship-to address, shipper,",
      "dates, purchase order, freight, and the items shipped.",
      "",
      "",
      "Works beside the KOVA point-of-sale, inventory and",
      "receivables programs and shares their tables.",
      "",
      "Prints the log, its detail lines and ship-to labels.",
      "",
      "Several stations may share one data directory.",
      "",
      "",
      "",
  };

  std::vector<std::string> page;
  for (std::string_view line : lines) page.push_back(centred(line, 75));
  return page;
}

// Each letter takes 5 + 1 + 2 = 8 columns, 32 in all. Starting one half row down makes 11 half
// rows, which fit in 6 text rows.
std::vector<std::string> product_word() { return render("KOVA", {1, 2, 1, 2}, 6, 32); }

// The glyph widths with their blank columns add up to exactly 65. Pixels two half rows high with
// no offset fill whole text rows, so only full blocks and shadow appear.
std::vector<std::string> shipping_log() { return render("SHIPPING LOG", {1, 2, 0, 0}, 5, 65); }

}  // namespace kova::shell::artwork
