// F_APPEND and the numbering of new records under the append's file lock.
#include "log/f_append.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "services/runtime/runtime.h"
#include "services/table/ntx.h"
#include "services/table/ntx_key.h"
#include "shell/helpers.h"

namespace kova {

namespace {

constexpr int kAttempts = 5;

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
  const std::string wanted = shell::upper_alltrim(field);
  for (int n = 1; n <= area.index_count(); ++n) {
    if (shell::upper_alltrim(area.index_key(n)) == wanted) return area.index_file(n);
  }
  return nullptr;
}

// The highest log number in an index of digit texts ("9", "10", "123456789"), which
// sorts them as text. By value the highest is the longest run of significant digits
// and, among those, the greatest as text. The digit prefixes that keys begin with
// (after leading blanks or zeros) form a tree that seeks walk from the greatest digit
// down, one seek per prefix that exists, ending as soon as a number fills the width;
// the longest prefix, and the greatest of that length, is the highest number.
// The search is exact; when it would take more seeks than the budget (a tree dense in
// every digit, where telling that no longer number hides among the shorter ones means
// looking next to each of them), every key is walked instead.
class DigitKeySearch {
 public:
  explicit DigitKeySearch(table::NtxFile& file)
      : cursor_(file), width_(static_cast<size_t>(file.key_spec().length)) {}

  // The highest number, or nothing when the budget ran out.
  std::optional<double> highest() {
    try {
      for (const std::string& lead : lead_prefixes()) {
        lead_ = lead.size();
        visit(lead, true);
      }
      return best_.empty() ? 0 : digits_value(best_);
    } catch (const OverBudget&) {
      return std::nullopt;
    }
  }

 private:
  struct OverBudget {};
  static constexpr int kSeekBudget = 512;

  void spend() {
    if (++seeks_ > kSeekBudget) throw OverBudget{};
  }
  bool has_prefix(const std::string& prefix) {
    spend();
    return cursor_.seek(prefix);
  }
  // The byte after `prefix` in the key the cursor is on (keys sort as unsigned bytes).
  unsigned char byte_after(const std::string& prefix) const {
    return static_cast<unsigned char>(cursor_.key()[prefix.size()]);
  }
  bool on_prefix(const std::string& prefix) const {
    return cursor_.valid() && cursor_.key().compare(0, prefix.size(), prefix) == 0;
  }
  // The last key before every key that starts with `prefix` + a byte above `last`.
  bool last_up_to(const std::string& prefix, char last) {
    spend();
    cursor_.seek(prefix + static_cast<char>(last + 1));
    return cursor_.prev() && on_prefix(prefix);
  }

  // What may stand before a number's first significant digit: blanks, then zeros.
  std::vector<std::string> lead_prefixes() {
    std::vector<std::string> leads;
    // Only a key that starts with a blank and holds more than blanks needs the blank
    // leads: the last key that starts with a blank tells.
    const bool blank_led = last_up_to("", ' ') && cursor_.key().find_first_not_of(' ') != std::string::npos;
    for (size_t blanks = 0; blanks < width_; ++blanks) {
      const std::string base(blanks, ' ');
      if (blanks > 0 && (!blank_led || !has_prefix(base))) break;
      for (size_t zeros = 0; blanks + zeros < width_; ++zeros) {
        std::string lead = base + std::string(zeros, '0');
        if (zeros > 0 && !has_prefix(lead)) break;
        leads.push_back(std::move(lead));
      }
    }
    return leads;
  }

  // `prefix` (the lead and some digits) begins a key: the numbers below it, greatest
  // digit first.
  void visit(const std::string& prefix, bool significant) {
    // Every prefix is some key's number or the start of a longer one, which beats it:
    // the best prefix is the best number.
    if (prefix.size() > lead_) {
      std::string number = prefix.substr(lead_);
      if (number.size() > best_.size() || (number.size() == best_.size() && number > best_)) {
        best_ = std::move(number);
        best_lead_ = lead_;
      }
    }
    // Nothing below can be longer than the best; as long, it sorts below it.
    const size_t longest_below = width_ - lead_;
    if (best_.size() > longest_below || (best_.size() == longest_below && best_lead_ == lead_ && !best_.empty()))
      return;
    if (prefix.size() >= width_) return;
    const char lowest = significant ? '1' : '0';
    for (char up_to = '9'; up_to >= lowest;) {
      if (!last_up_to(prefix, up_to)) return;
      const unsigned char next = byte_after(prefix);
      if (next < static_cast<unsigned char>(lowest) || next > '9') return;
      visit(prefix + static_cast<char>(next), false);
      up_to = static_cast<char>(next - 1);
    }
  }

  table::NtxCursor cursor_;
  size_t width_;
  size_t lead_ = 0;       // length of the lead being searched
  size_t best_lead_ = 0;  // the lead of the best number so far
  std::string best_;      // its significant digits
  int seeks_ = 0;
};

// Every key, from the pages of the index (not the records).
double highest_by_walk(table::NtxFile& file) {
  double best = 0;
  file.scan_backward([&](std::string_view key) {
    best = std::max(best, digits_value(key));
    // A key that fills the whole width with digits cannot be beaten from below it.
    return key.empty() || key.find_first_not_of("0123456789") != std::string_view::npos;
  });
  return best;
}

double highest_in_index(table::NtxFile& file) {
  const table::NtxKeySpec spec = file.key_spec();
  if (spec.type == table::NtxKeyType::Num) {
    // Numeric keys sort by value: the last key is the highest.
    table::NtxCursor cursor(file);
    return cursor.last() ? table::decode_key(cursor.key(), spec).number() : 0;
  }
  if (spec.length <= 0) return 0;
  if (std::optional<double> found = DigitKeySearch(file).highest()) return *found;
  return highest_by_walk(file);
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

double highest_number(table::Area& area, std::string_view field) {
  if (table::NtxFile* file = index_on_field(area, field)) return highest_in_index(*file);
  return highest_in_records(area, field);
}

double next_number(table::Area& area, std::string_view field) {
  const double next = highest_number(area, field) + 1;
  const int index = area.table().field_index(field);
  if (index < 0) return next;
  const table::FieldDesc& desc = area.table().fields()[static_cast<size_t>(index)];
  const std::string digits = digits_of(next);
  const size_t width = digits.size() + (desc.type == 'N' && desc.dec > 0 ? static_cast<size_t>(desc.dec) + 1 : 0);
  if (width > static_cast<size_t>(desc.len))
    throw RuntimeError(ErrorKind::FieldNumericOverflow, "REPLACE " + std::string(field) + " WITH _1",
                       {Value::num(next)});
  return next;
}

bool f_append_numbered(Runtime& rt, std::string_view field) {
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

}  // namespace kova
