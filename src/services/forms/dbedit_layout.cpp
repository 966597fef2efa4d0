// Widths, visible columns and rules of the table browser.
#include "services/forms/dbedit_layout.h"

#include <algorithm>

#include "services/value/picture.h"

namespace kova::dbedit_layout {

std::string cell_text(const Value& v, std::string_view picture) {
  // The memo test comes before the picture test, so a memo column shows the marker even when a
  // picture is given.
  if (v.type() == Type::Memo) return "<Memo>";
  if (!picture.empty()) return picture::transform(v, picture);
  return picture::display(v, true);
}

std::vector<std::string> heading_lines(std::string_view heading) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t semi = heading.find(';', start);
    // A heading without ";" gives one line, an empty one gives one empty line, and "A;;B" gives
    // three with the middle one empty.
    lines.emplace_back(heading.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return lines;
}

std::string fit(std::string_view text, int width) {
  // A negative width counts as zero; cast to size_t as it stands it would become a huge length.
  std::string out(text.substr(0, static_cast<size_t>(std::max(width, 0))));
  out.resize(static_cast<size_t>(std::max(width, 0)), ' ');
  return out;
}

Visible visible_from(size_t first, const std::vector<int>& widths, int sep_width, int window_width) {
  Visible v{first, first};
  if (widths.empty()) return v;
  v.first = std::min(first, widths.size() - 1);
  v.last = v.first;
  // The first width is taken without a test, so a column wider than the window still shows. With
  // widths 10, 20, 30, one blank between and a window of 35, 10+1+20=31 fits and 31+1+30=62 does
  // not, so last is 1.
  int used = widths[v.first];
  for (size_t i = v.first + 1; i < widths.size(); ++i) {
    if (used + sep_width + widths[i] > window_width) break;
    used += sep_width + widths[i];
    v.last = i;
  }
  return v;
}

size_t first_showing(size_t current, size_t first, const std::vector<int>& widths, int sep_width, int window_width) {
  if (widths.empty()) return 0;
  current = std::min(current, widths.size() - 1);
  if (current <= first) return current;
  if (visible_from(first, widths, sep_width, window_width).last >= current) return first;
  // Walk left from the current column while the columns still fit beside it.
  size_t start = current;
  // With widths 10, 20, 30, a gap of 1 and a window of 52, current 2 starts at 30, takes 20 (51)
  // and stops before 10 (62), so the result is 1.
  int used = widths[current];
  while (start > 0 && used + sep_width + widths[start - 1] <= window_width) {
    used += sep_width + widths[start - 1];
    --start;
  }
  return start;
}

std::string rule(std::string_view sep, int window_width, const std::vector<int>& sep_offsets, int sep_width) {
  if (sep.empty() || window_width <= 0) return {};
  std::string row(static_cast<size_t>(window_width), sep.front());
  std::string piece;
  if (static_cast<int>(sep.size()) >= sep_width) {
    // A text longer than the gap gives its middle: 5 characters for a gap of 3 start at (5-3)/2=1.
    piece = std::string(sep.substr((sep.size() - static_cast<size_t>(sep_width)) / 2, static_cast<size_t>(sep_width)));
  } else {
    piece.assign(static_cast<size_t>(sep_width), sep.front());
    piece.replace(static_cast<size_t>(sep_width - static_cast<int>(sep.size())) / 2, sep.size(), sep);
  }
  for (int at : sep_offsets) {
    for (int j = 0; j < sep_width; ++j) {
      int x = at + j;
      if (x >= 0 && x < window_width) row[static_cast<size_t>(x)] = piece[static_cast<size_t>(j)];
    }
  }
  return row;
}

}  // namespace kova::dbedit_layout
