#include "shell/headscrn.h"

#include <string>

#include "services/runtime/runtime.h"
#include "services/value/date.h"
#include "shell/artwork.h"
#include "shell/colorset.h"
#include "shell/helpers_screen.h"

namespace kova::shell {

namespace {

std::string repeated(char c, size_t n) { return std::string(n, c); }

// The menu panel on the left: its frame, the separators between the five choices, and
// the solid plate under it that carries SELECT OPTION.
void draw_menu_panel(Runtime& rt) {
  Screen& s = rt.screen;
  s.box(2, 1, 12, 20, BoxLine::Double);
  const std::string separator = '\xC7' + repeated('\xC4', 18) + '\xB6';
  for (int row : {4, 6, 8, 10}) s.say(row, 1, separator);
  s.say(12, 1, '\xDB' + repeated('\xDC', 18) + '\xDB');
  s.say(13, 1, "\xDB  SELECT  OPTION  \xDB");
  s.say(14, 1, repeated('\xDF', 20));
}

// The days of the month in six week rows under the weekday heading; today through FP.
void draw_month(Runtime& rt, const LocalTime& today) {
  const DayNumber first = date::from_ymd(today.year, today.month, 1);
  int j = date::dow(first) - 1;  // 0 = Sunday
  int k = 0;
  for (int i = 1; i <= 6; ++i) {
    for (; j < 7; ++j) {
      ++k;
      const bool real = date::from_ymd(today.year, today.month, k) != 0;
      std::string cell;
      if (real) cell = (k < 10 ? " " : "") + std::to_string(k);
      if (real && k == today.day) {
        rt.vars.declare_private("I", Value::num(i));
        rt.vars.declare_private("J", Value::num(j));
        rt.vars.declare_private("XTEMP2", Value::chr(cell));
        fp(rt);
      } else {
        rt.screen.say(2 + i, 59 + 3 * j, cell);
      }
    }
    j = 0;
  }
}

void draw_calendar(Runtime& rt) {
  const LocalTime today = rt.os.clock.now();
  use_colour(rt, "INVERSE1");
  rt.screen.clear_rect(0, 58, 9, 79);
  rt.screen.box(0, 58, 9, 79, BoxLine::Single);
  const std::string title = calendar_title(today.year, today.month);
  rt.screen.say(0, calendar_title_col(title), title);
  use_colour(rt, "INVERSE");
  rt.screen.say(1, 59, "S  M  T  W  T  F  S ");
  use_colour(rt, "INVERSE1");
  rt.screen.say(2, 58, '\xC3' + repeated('\xC4', 20) + '\xB4');
  use_colour(rt, "INVERSE");
  draw_month(rt, today);
}

}  // namespace

std::string calendar_title(int year, int month) {
  return "[" + date::cmonth(date::from_ymd(year, month, 1)) + " " + std::to_string(year) + "]";
}

int calendar_title_col(const std::string& title) {
  const int spare = 22 - static_cast<int>(title.size());
  // Half rounded up for the spare columns; a title too long for the box starts at 58.
  return 58 + (spare > 0 ? (spare + 1) / 2 : 0);
}

void headscrn(Runtime& rt) {
  ProcFrame frame(rt, "HEADSCRN");  // FP reads the calendar's I, J and XTEMP2 from here
  Screen& s = rt.screen;
  s.clear();
  rt.gets.clear_gets();
  use_colour(rt, "WHITE");

  int row = 3;
  for (const std::string& line : artwork::product_word()) s.say(row++, 24, line);

  s.setcolor("BR/N");
  s.say(10, 50, "         Shipping Log");
  s.say(12, 50, "    Interface to KOVA POS");

  use_colour(rt, "MAGENTA");
  row = 16;
  for (const std::string& line : artwork::shipping_log()) s.say(row++, 6, line);
  s.say(11, 25, "   Log Headers:");
  s.say(12, 25, "    Log Detail:");

  use_colour(rt, "BLUE");
  draw_menu_panel(rt);
  s.box(9, 24, 13, 52, BoxLine::Double);

  use_colour(rt, "INVERSE2");
  s.say(10, 25, " Record Counts             ");
  use_colour(rt, "RED");
  s.say(13, 4, "SELECT  OPTION");

  draw_calendar(rt);
  use_colour(rt, "WHITE");
}

}  // namespace kova::shell
