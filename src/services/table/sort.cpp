// SORT TO: one pass collects a fixed-width byte key per record whose byte order is
// the wanted order, a stable sort orders the record numbers, a second pass writes.
#include "services/table/sort.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <numeric>

#include "services/expr/expression.h"
#include "services/table/copy_records.h"
#include "services/table/internal/area_internal.h"
#include "services/table/workspace.h"
#include "services/value/date.h"
#include "services/value/error.h"
#include "services/value/number.h"
#include "services/value/text.h"

namespace kova::table {
namespace {

// One entry of the ON list tied to its field. The widths of all parts add up to the fixed key
// length that sort_to uses to find a record's key.
struct KeyPart {
  int field;
  SortKey key;
  size_t width;  // bytes of this part in the record's key
};

// Must agree with what append_part adds for the same type: one byte more or less would shift the
// key of each later record.
size_t part_width(const FieldDesc& f) {
  switch (f.type) {
    case 'N': return 8;  // number_key
    case 'D': return 8;
    case 'L': return 1;
    default: return static_cast<size_t>(f.len);
  }
}

void append_part(const KeyPart& p, const FieldDesc& f, const RawField& raw, std::string& out) {
  const size_t at = out.size();
  std::string_view bytes(raw.bytes, static_cast<size_t>(raw.len));
  switch (f.type) {
    case 'N': out += number_key(number::parse_field(bytes)); break;
    case 'D': {
      // A date field of a width other than 8 counts as empty. Blanks (0x20) lie below the digits
      // (0x30 and up), so under /D the empty dates come last.
      DayNumber d = bytes.size() == 8 ? date::from_dtos(bytes) : kEmptyDate;
      out += d == kEmptyDate ? std::string(8, ' ') : date::dtos(d);  // the empty date first
      break;
    }
    case 'L': {
      // Whatever is not a form of true, a blank included, sorts as false; 'F' is below 'T', so
      // false comes first when ascending.
      char c = bytes.empty() ? ' ' : bytes[0];
      out += (c == 'T' || c == 't' || c == 'Y' || c == 'y') ? 'T' : 'F';
      break;
    }
    default:
      out += bytes;
      for (size_t i = at; i < out.size(); ++i) {
        // Zero bytes become blanks, so a text padded with zeros gets the same key as one padded
        // with blanks.
        if (out[i] == '\0') out[i] = ' ';
        if (p.key.ignore_case) out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[i])));
      }
  }
  // Complementing the bytes turns the order round: 'A' (0x41) becomes 0xBE and 'B' (0x42) becomes
  // 0xBD, so B comes first. Starting at `at` leaves the parts before this one in their own
  // direction.
  if (p.key.descending)
    for (size_t i = at; i < out.size(); ++i) out[i] = static_cast<char>(0xFF - static_cast<unsigned char>(out[i]));
}

}  // namespace

std::vector<SortKey> parse_sort_keys(std::string_view text) {
  std::vector<SortKey> keys;
  size_t start = 0;
  // The test is <= so that an empty text or a trailing comma still yields one last, empty part,
  // which is refused below for having no field name.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string_view part =
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    SortKey k;
    size_t slash = part.find('/');
    k.field = text::trim(part.substr(0, slash), " \t");
    if (slash != std::string_view::npos) {
      // Flags apply from left to right, so of A and D the last one wins. Further slashes are
      // passed over: "/D/C" means the same as "/DC".
      for (char c : text::trim(part.substr(slash + 1), " \t")) {
        switch (std::toupper(static_cast<unsigned char>(c))) {
          case 'A': k.descending = false; break;
          case 'D': k.descending = true; break;
          case 'C': k.ignore_case = true; break;
          case '/':
          case ' ': break;
          default: throw RuntimeError(ErrorKind::ExpressionError, "SORT ON _1", {Value::chr(std::string(part))});
        }
      }
    }
    if (k.field.empty()) throw RuntimeError(ErrorKind::ExpressionError, "SORT ON _1", {Value::chr(std::string(text))});
    keys.push_back(std::move(k));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return keys;
}

uint64_t sort_to(Workspace& ws, const std::string& path, const SortOptions& opts) {
  const int n = ws.selected();
  Area& a = ws.current();
  Table& t = a.table();
  if (opts.keys.empty()) throw RuntimeError(ErrorKind::ExpressionError, "SORT ON _1", {Value::chr("")});
  std::vector<KeyPart> parts;
  size_t key_len = 0;
  for (const SortKey& k : opts.keys) {
    std::vector<int> f = choose_fields(t, {k.field}, "SORT ON");
    const FieldDesc& d = t.fields()[static_cast<size_t>(f[0])];
    if (d.type == 'M')
      throw RuntimeError(ErrorKind::ExpressionError, "SORT ON _1", {Value::chr(d.name)}).with_subject(d.name);
    parts.push_back({f[0], k, part_width(d)});
    key_len += parts.back().width;
  }

  // Filled side by side: the key of recnos[i] starts at byte i * key_len of `keys`.
  std::string keys;
  std::vector<uint32_t> recnos;
  scan_area(ws, n, opts.for_cond, opts.while_cond, [&](Table& s) {
    for (const KeyPart& p : parts) append_part(p, s.fields()[static_cast<size_t>(p.field)], s.raw(p.field), keys);
    recnos.push_back(s.recno());
  });
  // Holds positions in recnos, not record numbers: for records 3, 7 and 9 it starts as 0, 1, 2.
  std::vector<uint32_t> order(recnos.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
    // memcmp compares unsigned bytes, as the complemented keys need. The positions are widened to
    // size_t first, because 100,000,000 records with 50-byte keys pass the 32-bit range.
    return std::memcmp(keys.data() + size_t{x} * key_len, keys.data() + size_t{y} * key_len, key_len) < 0;
  });
  keys = std::string();

  std::vector<int> all = choose_fields(t, {}, "SORT TO");
  NewTable out(ws.io(), ws.clock(), with_extension(ws.io(), path, ".DBF"), specs_of(t, all));
  const std::vector<FieldDesc>& to = out.fields();
  for (uint32_t i : order) {
    t.go(recnos[i]);
    if (t.at_phantom()) continue;  // cut short by another program meanwhile
    char* rec = out.add_record();
    rec[0] = static_cast<char>(t.deleted() ? kDeletedFlag : kLiveFlag);
    for (size_t f = 0; f < to.size(); ++f) {
      if (to[f].type == 'M') {
        // A block number of the old memo file means nothing in the new one, so the text is stored
        // again and the field gets its new number.
        const std::string stored = out.memo(t.get(static_cast<int>(f)).text());
        std::copy(stored.begin(), stored.end(), rec + to[f].offset);
        continue;
      }
      RawField raw = t.raw(static_cast<int>(f));
      std::copy(raw.bytes, raw.bytes + raw.len, rec + to[f].offset);
    }
  }
  // Taken from the new table, since order.size() would also count the records skipped above.
  const uint32_t written = out.finish();
  // The pointer ends past the last record, as after any pass over the whole table.
  a.go_to(a.lastrec() + 1);
  return written;
}

}  // namespace kova::table
