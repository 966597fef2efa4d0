// F_APPEND and the numbering of new records under the append's file lock.
#include "log/f_append.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "services/runtime/runtime.h"

namespace kova::shiplog {

namespace {

// Appends a blank record to the current area while holding its file lock, and works out the number
// the record is to carry. f_append sets the order: lock, `before`, append, `while_locked`, unlock
// on the way out. f_append_numbered uses both hooks, computing the number in the first and storing
// it in the second, so both happen under one lock. Where a number is too wide for its field,
// next_number throws, while next_free_number looks for an unused one.
constexpr int kAttempts = 5;

// A whole number's digits.
std::string digits_of(double n) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.0f", n);
  return digits;
}

}  // namespace

bool f_append(Runtime& rt, const WhileAppendLocked& while_locked, const BeforeAppend& before) {
  table::Area& area = rt.db.current();
  bool locked = area.flock();
  if (!locked) {
    const std::string row24 = rt.screen.save(24, 0, 24, 79);
    rt.screen.clear_to_end_of_row(24, 0);
    rt.screen.say(24, 0, "Trying to Lock the file and add a blank record...");
    // The first try was made above, so at most four follow: `failed` runs from 1 to 4 and is shown
    // as "1..." to "4...", with a wait of up to a second after each.
    for (int failed = 1; failed < kAttempts && !locked; ++failed) {
      locked = area.flock();
      if (locked) break;
      rt.out.qout({Value::chr(std::to_string(failed) + "...")});
      rt.keys.inkey(1.0);
      rt.tone.tone(2323, 1);
    }
    rt.screen.restore(24, 0, 24, 79, row24);
  }
  if (!locked) return false;
  // Whatever happens next, the file lock is not left behind.
  struct Unlock {
    table::Area& a;
    ~Unlock() { a.unlock(); }
  } unlock{area};
  if (before) before(area);
  if (!area.append_blank()) return false;
  if (while_locked) while_locked(area);
  return true;
}

double next_number(table::Area& area, std::string_view field) {
  const double next = area.highest_number(field) + 1;
  const int index = area.table().field_index(field);
  // An unknown field has no width to check; f_append_numbered then appends the record but stores
  // no number.
  if (index < 0) return next;
  const table::FieldDesc& desc = area.table().fields()[static_cast<size_t>(index)];
  const std::string digits = digits_of(next);
  // Decimals also need room for the point: 1000 in a numeric field of length 6 with 2 decimals
  // takes 4 + 3 = 7 characters and is refused, while 999 takes exactly 6.
  const size_t width = digits.size() + (desc.type == 'N' && desc.dec > 0 ? static_cast<size_t>(desc.dec) + 1 : 0);
  if (width > static_cast<size_t>(desc.len))
    throw RuntimeError(ErrorKind::FieldNumericOverflow, "REPLACE " + std::string(field) + " WITH _1",
                       {Value::num(next)});
  return next;
}

double next_free_number(table::Area& area, std::string_view field) {
  const double next = area.highest_number(field) + 1;
  const int index = area.table().field_index(field);
  if (index < 0) return next;
  const table::FieldDesc& desc = area.table().fields()[static_cast<size_t>(index)];
  const int whole_digits = desc.len - (desc.dec > 0 ? desc.dec + 1 : 0);
  // The largest whole number that fits: length 6 with 2 decimals leaves 3 digits, so 10^3 - 1 =
  // 999.
  const double limit = std::pow(10.0, whole_digits) - 1;
  return next <= limit ? next : area.lowest_free_number(field, limit);
}

bool f_append_numbered(Runtime& rt, std::string_view field) {
  // Shared by the two callbacks below: the one passed last runs first and sets it.
  double next = 0;
  return f_append(
      rt,
      [field, &next](table::Area& area) {
        const int index = area.table().field_index(field);
        if (index < 0) return;
        const table::FieldDesc& desc = area.table().fields()[static_cast<size_t>(index)];
        if (desc.type == 'N')
          area.replace(field, Value::num(next, desc.len, desc.dec));
        else
          area.replace(field, Value::chr(digits_of(next)));
      },
      // Taken under the file lock, so every record another station appended before it
      // is counted, and before the append, so a number that does not fit adds nothing.
      [field, &next](table::Area& area) { next = next_number(area, field); });
}

}  // namespace kova::shiplog
