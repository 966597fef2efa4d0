/*
 * Paints the fixed part of the log panels: border, key help, title and labels, the labels built
 * from tables of positions and texts. The header and detail panels differ here only in the title,
 * the key help and row 10. f_sholog and f_shodet add the values, with or without repainting the
 * frame, and each drawing step sets its own colour.
 */
#include "log/panels.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "shell/helpers_screen.h"

namespace kova::shiplog {

namespace {

constexpr char kFullBlock = '\xDB';
// Each label row is one string from column 3 whose blanks clear the values' places.
constexpr int kLabelCol = 3;
// Covers columns 3 to 75, inside the border at columns 0 and 79.
constexpr size_t kLabelRowWidth = 73;

struct Label {
  int col;
  std::string_view text;
};

struct LabelRow {
  int row;
  std::array<Label, 5> labels;  // empty texts unused
};

// Rows 5 and 6 have no labels but are listed so that they are blanked too; row 10 differs between
// the panels and stands apart.
constexpr std::array<LabelRow, 8> kCommonLabels = {{
    {2, {{{3, "Log:"}, {21, "Invoice:"}, {38, "Customer:"}, {55, "Date:"}, {69, "/"}}}},
    {3, {{{3, "Bill"}, {40, "Ship"}}}},
    {4, {{{4, "To:"}, {41, "To:"}}}},
    {5, {}},
    {6, {}},
    {7, {{{3, "Terms:"}, {21, "Shipper:"}, {41, "FOB:"}, {59, "Promised:"}}}},
    {8, {{{3, "Subtotal:"}, {24, "Freight:"}, {44, "COD:"}, {60, "Wt:"}}}},
    {9, {{{3, "Zone:"}, {16, "Bundle/Pallet:"}, {38, "Cust PO:"}, {64, "Oper:"}}}},
}};
constexpr LabelRow kHeaderRow10 = {10, {{{3, "Comment:"}, {64, "Salesper:"}}}};
constexpr LabelRow kDetailRow10 = {10, {{{3, "Item:"}, {22, "Desc:"}, {59, "Qty:"}}}};

constexpr std::array<std::string_view, 3> kHeaderKeys = {
    "Esc (Exit)   F1 (Help)   F2 (Edit)   F3 (Detail)",
    "Ctrl N (Add)   Ctrl U (Delete)",
    "Find:   F5 (Log)   F6 (ShipName)   F7 (Invoice)   F8 (Customer)   F9 (Shipper)",
};
constexpr std::array<std::string_view, 3> kDetailKeys = {
    "Esc (Exit)   F1 (Help)   F2 (Edit)   F3 (Add From Inventory)",
    "Ctrl N ('Non-Inventory' Add)   Ctrl U (Delete)",
    "Find:   F5 (Log)   F6 (Item)   F7 (Invoice)   F8 (Customer)",
};

constexpr int kKeyHelpTop = 21;
constexpr int kKeyHelpCol = 2;
constexpr std::string_view kKeyGap = "   ";

// Lays each label over a row of blanks at its screen column less kLabelCol: "Invoice:" at column
// 21 starts at offset 18. A label has to end within kLabelRowWidth, or the row would grow beyond
// it.
std::string label_line(const LabelRow& r) {
  std::string line(kLabelRowWidth, ' ');
  for (const Label& l : r.labels)
    if (!l.text.empty()) line.replace(static_cast<size_t>(l.col - kLabelCol), l.text.size(), l.text);
  return line;
}

// Key help in INVERSE1, key names included: the log's panels write nothing over them.
void draw_key_help(Runtime& rt, const std::array<std::string_view, 3>& rows) {
  shell::use_colour(rt, "INVERSE1");
  rt.screen.clear_rect(kKeyHelpTop, 0, kKeyHelpTop + 2, 79);
  for (size_t i = 0; i < rows.size(); ++i) rt.screen.say(kKeyHelpTop + static_cast<int>(i), kKeyHelpCol, rows[i]);
}

}  // namespace

void draw_log_panel_frame(Runtime& rt, LogPanel panel) {
  const bool header = panel == LogPanel::Header;
  Screen& s = rt.screen;
  s.set_cursor(false);
  shell::use_colour(rt, "BLUE");
  s.clear_rect(1, 0, 24, 79);
  s.box(1, 0, 20, 79, std::string(8, kFullBlock));
  // Row 11 closes the panel just above the browse window; the title is written over this rule
  // later, so the rule has to come first.
  s.say(11, 0, std::string(80, kFullBlock));
  // Row 0 lies outside the rectangle cleared above, so its columns 50 to 79 are blanked
  // separately.
  s.say(0, 50, std::string(30, ' '));

  draw_key_help(rt, header ? kHeaderKeys : kDetailKeys);

  shell::use_colour(rt, "INVERSE2");
  shell::center1(rt, header ? " SHIPPING LOG - HEADER RECORDS " : " SHIPPING LOG - DETAIL ", 11);

  shell::use_colour(rt, "GREEN");
  for (const LabelRow& r : kCommonLabels) s.say(r.row, kLabelCol, label_line(r));
  s.say(10, kLabelCol, label_line(header ? kHeaderRow10 : kDetailRow10));
}

void f_sholog(Runtime& rt, bool frame) {
  ProcFrame proc(rt, "F_SHOLOG");
  // The frame has to precede the values, since its label rows would blank them.
  if (frame) draw_log_panel_frame(rt, LogPanel::Header);
  draw_log_panel_values(rt, LogPanel::Header);
}

void f_shodet(Runtime& rt, bool frame) {
  ProcFrame proc(rt, "F_SHODET");
  if (frame) draw_log_panel_frame(rt, LogPanel::Detail);
  draw_log_panel_values(rt, LogPanel::Detail);
}

}  // namespace kova::shiplog
