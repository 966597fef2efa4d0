// Queries of a work area that screens need and the engine answers from its indexes:
// the highest number a field holds, read in a few page reads on a large index, and the
// lowest number it leaves free.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "services/table/internal/area_internal.h"
#include "services/value/text.h"

namespace kova::table {
namespace {

// The number a stored text stands for: leading digits, blanks before them allowed;
// anything else counts as no number.
double digits_value(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  double value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = value * 10 + (text[i] - '0');
  return value;
}

double value_of(const Value& v) {
  if (v.is_num()) return v.number();
  if (v.is_char()) return digits_value(v.text());
  return 0;
}

bool is_field_itself(std::string_view key, std::string_view field) {
  return text::iequal(text::trim(key), text::trim(field));
}

// Up to this many keys every key is read (a few dozen pages): the answer is then
// exact whatever the texts hold.
constexpr uint64_t kEveryKeyUpTo = 16384;

double highest_by_every_key(NtxFile& file) {
  double best = 0;
  file.scan_backward([&](std::string_view key) {
    best = std::max(best, digits_value(key));
    // A key that fills the whole width with digits cannot be beaten from below it.
    return key.empty() || key.find_first_not_of("0123456789") != std::string_view::npos;
  });
  return best;
}

// A text index sorts "9" after "10": by value the highest digit text is the longest,
// which may sort anywhere. Numbers given as highest + 1 form runs: from the number of
// the last key that begins with a digit, the run of consecutive numbers present is
// followed up (doubling steps, then halving) to a number whose next one no key holds.
// That is the highest whenever the numbers are of one length or were given in order
// across a change of length (9 to 10, 999999999 to 1000000000); the number after it is
// never one a key holds.
class RunEnd {
 public:
  explicit RunEnd(NtxFile& file) : cursor_(file), width_(static_cast<size_t>(file.key_spec().length)) {}

  double find() {
    // The last key below ':' (the byte after '9'): keys of letters sort after it.
    cursor_.seek(":");
    const bool below = cursor_.valid() ? cursor_.prev() : cursor_.last();
    double end = below ? digits_value(cursor_.key()) : 0;
    if (!holds(end + 1)) return end;
    double step = 1, beyond = end + 1;
    while (holds(beyond)) {
      end = beyond;
      step *= 2;
      beyond = end + step;
    }
    while (beyond - end > 1) {
      const double mid = end + std::floor((beyond - end) / 2);
      (holds(mid) ? end : beyond) = mid;
    }
    return end;
  }

 private:
  // True when a key is exactly the number's digits (blank-padded to the key width).
  bool holds(double n) {
    char digits[32];
    const int len = std::snprintf(digits, sizeof digits, "%.0f", n);
    if (len <= 0 || static_cast<size_t>(len) > width_) return false;
    std::string key(digits, static_cast<size_t>(len));
    key.resize(width_, ' ');
    return cursor_.seek(key);
  }

  NtxCursor cursor_;
  size_t width_;
};

}  // namespace

double Area::highest_number(std::string_view field) {
  Table& t = table();
  for (const auto& ix : indexes_) {
    if (!is_field_itself(ix->key_text, field)) continue;
    NtxFile& file = *ix->file;
    if (ix->spec.type == NtxKeyType::Num) {
      // Numeric keys sort by value: the last key is the highest.
      NtxCursor cursor(file);
      return cursor.last() ? decode_key(cursor.key(), ix->spec).number() : 0;
    }
    if (ix->spec.type != NtxKeyType::Char || ix->spec.length <= 0) break;
    if (file.entry_count() <= kEveryKeyUpTo) return highest_by_every_key(file);
    return RunEnd(file).find();
  }
  // No index on the field: every record.
  const int index = t.field_index(field);
  if (index < 0) return 0;
  const uint32_t here = recno();
  double best = 0;
  const uint32_t count = t.record_count();
  for (uint32_t r = 1; r <= count; ++r) {
    t.go(r);
    best = std::max(best, value_of(t.get(index)));
  }
  go_to(here);
  return best;
}

double Area::lowest_free_number(std::string_view field, double limit) {
  double wanted = 1;
  // Values in ascending order: each one equal to the number wanted takes it, so the
  // first value above it leaves that number free.
  const auto take = [&](double value) {
    if (value == wanted) ++wanted;
    return value <= wanted && wanted <= limit;
  };
  for (const auto& ix : indexes_) {
    if (!is_field_itself(ix->key_text, field) || ix->spec.type != NtxKeyType::Num) continue;
    NtxCursor cursor(*ix->file);
    cursor.seek(encode_key(Value::num(1), ix->spec));
    for (bool more = cursor.valid(); more && take(decode_key(cursor.key(), ix->spec).number()); more = cursor.next()) {}
    return wanted <= limit ? wanted : 0;
  }
  const int index = table().field_index(field);
  if (index < 0) return limit >= 1 ? 1 : 0;
  const uint32_t here = recno();
  std::vector<double> values;
  const uint32_t count = table().record_count();
  for (uint32_t r = 1; r <= count; ++r) {
    table().go(r);
    const double value = value_of(table().get(index));
    if (value >= 1 && value <= limit) values.push_back(value);
  }
  go_to(here);
  std::sort(values.begin(), values.end());
  for (const double value : values)
    if (!take(value)) break;
  return wanted <= limit ? wanted : 0;
}

}  // namespace kova::table
