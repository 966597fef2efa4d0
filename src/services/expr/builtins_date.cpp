// Built-in date and time functions: DATE, TIME and SECONDS read the context's clock;
// the conversions and parts of dates come from the date service.
#include <cstdio>

#include "services/expr/builtin_args.h"
#include "services/files/clock.h"
#include "services/value/date.h"

namespace kova::expr {

namespace {

// Uses the context's clock when it has one, else a system clock made for this call. Callers take
// one reading and draw every field from it: separate readings around 10:59:59 could join hour 10
// with minute 00.
LocalTime now(ExprContext& ctx) {
  if (ctx.clock) return ctx.clock->now();
  SystemClock system;
  return system.now();
}

// Parts of a date carry a fixed display width and no decimals: 3 for day, month and day of the
// week, 5 for the year.
Value part(int v, int width) { return Value::num(v, width, 0); }

}  // namespace

void register_date_functions(Functions& f) {
  f.add("DATE", [](ExprContext& ctx, Args) {
    const LocalTime t = now(ctx);
    return Value::date(date::from_ymd(t.year, t.month, t.day));
  });
  f.add("TIME", [](ExprContext& ctx, Args) {
    const LocalTime t = now(ctx);
    char buf[16];
    // The remainders keep each field short, so the text with its terminator fits the 16 bytes.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
    return Value::chr(buf);
  });
  f.add("SECONDS", [](ExprContext& ctx, Args) {
    const LocalTime t = now(ctx);
    // Computed in floating point to keep the hundredths: 01:02:03 and 50 centiseconds gives 3600 +
    // 120 + 3 + 0.5 = 3723.50.
    const double s = t.hour * 3600.0 + t.minute * 60.0 + t.second + t.centisecond / 100.0;
    return Value::num(s, 2);
  });
  f.add("CTOD", [](ExprContext&, Args a) { return Value::date(date::ctod(text_arg(a, 0))); });
  f.add("DTOC", [](ExprContext&, Args a) { return Value::chr(date::dtoc(date_arg(a, 0))); });
  f.add("DTOS", [](ExprContext&, Args a) { return Value::chr(date::dtos(date_arg(a, 0))); });
  f.add("DAY", [](ExprContext&, Args a) { return part(date::day(date_arg(a, 0)), 3); });
  f.add("MONTH", [](ExprContext&, Args a) { return part(date::month(date_arg(a, 0)), 3); });
  f.add("YEAR", [](ExprContext&, Args a) { return part(date::year(date_arg(a, 0)), 5); });
  f.add("DOW", [](ExprContext&, Args a) { return part(date::dow(date_arg(a, 0)), 3); });
  f.add("CMONTH", [](ExprContext&, Args a) { return Value::chr(date::cmonth(date_arg(a, 0))); });
  f.add("CDOW", [](ExprContext&, Args a) { return Value::chr(date::cdow(date_arg(a, 0))); });
}

}  // namespace kova::expr
