// F_APPEND and the numbering of new records under the append's file lock.
#include "log/f_append.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "services/runtime.h"
#include "services/table/ntx.h"
#include "services/table/ntx_key.h"

namespace kova {

namespace {

constexpr int kAttempts = 5;

std::string upper_trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

// A log number as the log stores it: leading digits of the text, blanks before them
// allowed; anything else counts as no number.
double digits_value(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  double value = 0;
  bool any = false;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    any = true;
  }
  return any ? value : 0;
}

double value_of(const Value& v) {
  if (v.is_num()) return v.number();
  if (v.is_char()) return digits_value(v.text());
  return 0;
}

// The open index whose key is the field itself, or none.
table::NtxFile* index_on_field(table::Area& area, std::string_view field) {
  const std::string wanted = upper_trimmed(field);
  for (int n = 1; n <= area.index_count(); ++n) {
    if (upper_trimmed(area.index_key(n)) == wanted) return area.index_file(n);
  }
  return nullptr;
}

double highest_in_index(table::NtxFile& file) {
  const table::NtxKeySpec spec = file.key_spec();
  table::NtxCursor cursor(file);
  if (spec.type == table::NtxKeyType::Num) {
    // Numeric keys sort by value: the last key is the highest.
    return cursor.last() ? table::decode_key(cursor.key(), spec).number() : 0;
  }
  // Digit texts sort as text, so "9" follows "10": every key is looked at, but only the
  // keys, from the pages of the index. A key that fills the whole width with digits
  // cannot be beaten by a shorter one, which ends the walk early from the top.
  double best = 0;
  for (bool more = cursor.last(); more; more = cursor.prev()) {
    const std::string& key = cursor.key();
    best = std::max(best, digits_value(key));
    if (!key.empty() && key.find_first_not_of("0123456789") == std::string::npos) break;
  }
  return best;
}

double highest_in_records(table::Area& area, std::string_view field) {
  table::Table& t = area.table();
  const int index = t.field_index(field);
  if (index < 0) return 0;
  const uint32_t here = area.recno();
  double best = 0;
  const uint32_t count = t.record_count();
  for (uint32_t r = 1; r <= count; ++r) {
    t.go(r);
    best = std::max(best, value_of(t.get(index)));
  }
  area.go_to(here);
  return best;
}

}  // namespace

bool f_append(Runtime& rt, const WhileAppendLocked& while_locked) {
  table::Area& area = rt.db.current();
  bool locked = area.flock();
  if (!locked) {
    const std::string row24 = rt.screen.save(24, 0, 24, 79);
    rt.screen.clear_to_end_of_row(24, 0);
    rt.screen.say(24, 0, "Trying to Lock the file and add a blank record...");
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
  if (!area.append_blank()) return false;
  if (while_locked) while_locked(area);
  return true;
}

double highest_number(table::Area& area, std::string_view field) {
  if (table::NtxFile* file = index_on_field(area, field)) return highest_in_index(*file);
  return highest_in_records(area, field);
}

bool f_append_numbered(Runtime& rt, std::string_view field) {
  return f_append(rt, [field](table::Area& area) {
    // Taken after the append: the new blank record holds no number, and every record
    // another station appended before our lock is counted.
    const double next = highest_number(area, field) + 1;
    const int index = area.table().field_index(field);
    if (index < 0) return;
    const table::FieldDesc& desc = area.table().fields()[static_cast<size_t>(index)];
    if (desc.type == 'N') {
      area.replace(field, Value::num(next, desc.len, desc.dec));
    } else {
      char digits[32];
      std::snprintf(digits, sizeof digits, "%.0f", next);
      area.replace(field, Value::chr(digits));
    }
  });
}

}  // namespace kova
