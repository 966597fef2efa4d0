// F_SHOLOG and F_SHODET: the panel above the log browses (rows 1 to 11) with the
// current header, its customer's billing address and, for the detail browse, the line.
#pragma once

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::shiplog {

// Which panel to paint: the header browse's or the detail browse's.
enum class LogPanel { Header, Detail };

// With `frame` (the callers' 'X'): the frame, key help, title and labels, then the
// values; without: the values only, after every move of the browse. Reads B (the
// header), A (the customer the relation found) and, for the detail panel, C.
void f_sholog(Runtime& rt, bool frame = false);
void f_shodet(Runtime& rt, bool frame = false);

// The panel's frame and labels alone, and its values alone.
void draw_log_panel_frame(Runtime& rt, LogPanel panel);
void draw_log_panel_values(Runtime& rt, LogPanel panel);

}  // namespace kova::shiplog
