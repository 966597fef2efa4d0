// In-memory records for expression evaluation: fields decode from their stored bytes
// exactly as a table's record buffer would give them.
#include "services/expr/record_fields.h"

#include <cctype>
#include <charconv>

#include "services/value/date.h"
#include "services/value/number.h"
#include "services/value/text.h"

namespace kova {

// Keeps one blank-filled record per work area and reads and writes its fields by byte offset. open
// lays the fields end to end, set writes their bytes, and raw_field and field_value read them
// back, the second decoding by type. Memo texts live outside the record in a map keyed by field
// index. A FieldRef is just an area and an index, so it is checked against the current layout on
// each read.
void RecordFields::open(int n, std::string alias, std::vector<FieldSpec> fields) {
  Area a;
  a.alias = std::move(alias);
  size_t offset = 0;
  for (const FieldSpec& f : fields) {
    a.offsets.push_back(offset);
    // A memo takes 10 bytes whatever its declared length, and raw_field must use the same figure.
    // Fields of type C with length 8, M, and N with length 5 start at 0, 8 and 18 in a record of
    // 23 bytes.
    offset += static_cast<size_t>(f.type == 'M' ? 10 : f.len);
  }
  a.fields = std::move(fields);
  a.record.assign(offset, ' ');
  // Reopening an area gives it a new number even when the fields are the same, so a changed layout
  // can be noticed.
  a.generation = next_generation_++;
  areas_[n] = std::move(a);
}

void RecordFields::close(int n) { areas_.erase(n); }

const RecordFields::Area* RecordFields::area(int n) const {
  auto it = areas_.find(n);
  return it == areas_.end() ? nullptr : &it->second;
}

void RecordFields::set(int n, std::string_view field, std::string_view bytes) {
  auto it = areas_.find(n);
  // An area that is not open, or an unknown field, is ignored without an error.
  if (it == areas_.end()) return;
  FieldRef f = find_field(n, field);
  if (!f.valid()) return;
  Area& a = it->second;
  const FieldSpec& spec = a.fields[static_cast<size_t>(f.field)];
  if (spec.type == 'M') {
    a.memos[f.field] = std::string(bytes);
    return;
  }
  std::string stored(bytes.substr(0, static_cast<size_t>(spec.len)));
  // The stored bytes always fill the field exactly: at width 4, "AB" gains two blanks and "ABCDEF"
  // is cut to "ABCD". The replacement below therefore never shifts the fields behind it.
  stored.resize(static_cast<size_t>(spec.len), ' ');
  a.record.replace(a.offsets[static_cast<size_t>(f.field)], stored.size(), stored);
}

int RecordFields::area_of(std::string_view alias) const {
  int number = 0;
  auto [end, ec] = std::from_chars(alias.data(), alias.data() + alias.size(), number);
  // Only an alias that is a number to its last character counts as one; "12A" stops early and is
  // looked up as a name. A number whose area is not open gives 0 without trying names.
  if (ec == std::errc() && end == alias.data() + alias.size()) return area(number) ? number : 0;
  // The map runs in area order, so the lowest area wins when two share an alias.
  for (const auto& [n, a] : areas_)
    if (text::iequal(a.alias, alias)) return n;
  return 0;
}

FieldRef RecordFields::find_field(int n, std::string_view name) const {
  const Area* a = area(n);
  if (!a) return {};
  for (size_t i = 0; i < a->fields.size(); ++i)
    if (text::iequal(a->fields[i].name, name)) return {n, static_cast<int>(i)};
  return {};
}

uint64_t RecordFields::layout_generation(int n) const {
  const Area* a = area(n);
  return a ? a->generation : 0;
}

RawField RecordFields::raw_field(FieldRef f) const {
  const Area* a = area(f.area);
  if (!a || f.field < 0 || static_cast<size_t>(f.field) >= a->fields.size()) return {};
  const FieldSpec& spec = a->fields[static_cast<size_t>(f.field)];
  const int len = spec.type == 'M' ? 10 : spec.len;
  // Points into the record itself, with no terminator. Closing or reopening the area invalidates
  // it, and set changes the bytes it shows.
  return {a->record.data() + a->offsets[static_cast<size_t>(f.field)], len, spec.dec, spec.type};
}

Value RecordFields::field_value(FieldRef f) const {
  const RawField raw = raw_field(f);
  if (!raw.bytes) return {};
  const std::string_view bytes(raw.bytes, static_cast<size_t>(raw.len));
  switch (raw.type) {
    case 'N': return Value::num(number::parse_field(bytes), raw.len, raw.dec);
    case 'D': return Value::date(date::from_dtos(bytes));
    case 'L':
      return Value::logic(!bytes.empty() && (bytes[0] == 'T' || bytes[0] == 't' || bytes[0] == 'Y' || bytes[0] == 'y'));
    case 'M': {
      // Not null here, because raw_field has already found the area.
      const Area* a = area(f.area);
      auto it = a->memos.find(f.field);
      return Value::memo(it == a->memos.end() ? std::string() : it->second);
    }
    // Other types come back as text with their padding blanks kept.
    default: return Value::chr(std::string(bytes));
  }
}

}  // namespace kova
