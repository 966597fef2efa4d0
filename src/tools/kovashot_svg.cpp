// Drawing a cell grid as SVG: a rectangle for each run of one background colour and a
// text span for each run of one foreground colour, row by row.
#include "kovashot_svg.h"

#include <cstdio>

#include "services/screen/cp437.h"

namespace kova::tools {
namespace {

// The colours of a colour text-mode page.
constexpr const char* kPalette[16] = {"#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA",
                                      "#AA5500", "#AAAAAA", "#555555", "#5555FF", "#55FF55", "#55FFFF",
                                      "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};
constexpr int kCellW = 9, kCellH = 18;

void append_glyph(std::string& out, uint8_t byte) {
  const char32_t cp = cp437::to_unicode(byte);
  switch (cp) {
    case U'&': out += "&amp;"; return;
    case U'<': out += "&lt;"; return;
    case U'>': out += "&gt;"; return;
    case 0:
    case U' ': out += "&#160;"; return;  // blanks keep their cell
    default: cp437::append_utf8(out, cp);
  }
}

// The block characters fill their part of the cell exactly, which no font does at
// every size: drawn as rectangles, the frames made of them have no gaps.
bool block_rect(std::string& out, uint8_t ch, int r, int c, const char* colour) {
  int x = c * kCellW, y = r * kCellH, w = kCellW, h = kCellH;
  switch (ch) {
    case 219: break;  // full block
    case 220:
      y += h / 2;
      h -= h / 2;
      break;                           // lower half
    case 223: h /= 2; break;           // upper half
    case 221: w = (w + 1) / 2; break;  // left half
    case 222:
      x += w / 2;
      w -= w / 2;
      break;  // right half
    default: return false;
  }
  char buf[160];
  std::snprintf(buf, sizeof buf, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n", x, y, w, h,
                colour);
  out += buf;
  return true;
}

}  // namespace

std::string screen_svg(const std::function<Cell(int row, int col)>& cell) {
  const int rows = Screen::kRows, cols = Screen::kCols;
  char buf[256];
  std::string out;
  std::snprintf(buf, sizeof buf,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n",
                cols * kCellW, rows * kCellH, cols * kCellW, rows * kCellH);
  out += buf;
  out += "<style>text{font-family:'DejaVu Sans Mono',Consolas,monospace;font-size:15px;white-space:pre}</style>\n";
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols;) {
      const int bg = (cell(r, c).attr >> 4) & 0x07;
      int end = c + 1;
      while (end < cols && ((cell(r, end).attr >> 4) & 0x07) == bg) ++end;
      std::snprintf(buf, sizeof buf, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n", c * kCellW,
                    r * kCellH, (end - c) * kCellW, kCellH, kPalette[bg]);
      out += buf;
      c = end;
    }
    for (int c = 0; c < cols;) {
      const int fg = cell(r, c).attr & 0x0F;
      int end = c + 1;
      while (end < cols && (cell(r, end).attr & 0x0F) == fg) ++end;
      std::string run;
      bool ink = false;
      for (int k = c; k < end; ++k) {
        const uint8_t ch = cell(r, k).ch;
        if (block_rect(out, ch, r, k, kPalette[fg])) {
          run += "&#160;";
          continue;
        }
        ink = ink || (ch != ' ' && ch != 0 && ch != 255);
        append_glyph(run, ch);
      }
      if (ink) {
        // textLength keeps every run on its cells whatever font the viewer has.
        std::snprintf(buf, sizeof buf, "<text x=\"%d\" y=\"%d\" fill=\"%s\" textLength=\"%d\">", c * kCellW,
                      r * kCellH + 14, kPalette[fg], (end - c) * kCellW);
        out += buf;
        out += run;
        out += "</text>\n";
      }
      c = end;
    }
  }
  out += "</svg>\n";
  return out;
}

}  // namespace kova::tools
