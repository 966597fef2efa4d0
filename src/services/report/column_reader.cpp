// Report columns read from field bytes where the column is a bare field: the texts are
// the ones the field's value gives through STR, DTOC and the logical's letters.
#include "services/report/column_reader.h"

#include <algorithm>
#include <cstring>

#include "services/report/report_text.h"
#include "services/value/date.h"
#include "services/value/number.h"

namespace kova::report {

namespace {

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
// Up to this many digits a stored number reads exactly, as one division of its digits
// by a power of ten (what the table's reader does), and STR gives those digits back.
constexpr size_t kExactDigits = 15;

bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

}  // namespace

bool ColumnReader::bind(ExprContext& ctx) {
  bound_ = false;
  FieldAccess* fields = ctx.fields;
  if (!fields) return false;
  bool in_current_area = false;
  const FieldRef f = contents_.bare_field(ctx, &in_current_area);
  if (!f.valid() || !in_current_area) return false;
  const RawField raw = fields->raw_field(f);
  const char* record = fields->record_bytes(f.area);
  if (!raw.bytes || !record || raw.len <= 0 || std::string_view("CNDL").find(raw.type) == std::string_view::npos)
    return false;
  offset_ = static_cast<size_t>(raw.bytes - record);
  len_ = raw.len;
  dec_ = raw.dec;
  type_ = raw.type;
  bound_ = true;
  return true;
}

const Cell& ColumnReader::read(ExprContext& ctx) {
  ran_expression_ = false;
  if (ctx.fields) {
    const FieldRef f = contents_.bare_field(ctx);
    if (f.valid()) {
      const RawField raw = ctx.fields->raw_field(f);
      if (raw.bytes && raw.len > 0 && read_field(raw, nullptr)) return cell_;
    }
  }
  ran_expression_ = true;
  value_ = contents_.eval(ctx);
  from_value();
  return cell_;
}

void ColumnReader::from_value() {
  cell_.type = value_.type();
  switch (cell_.type) {
    case Type::Num:
      text_ = value_text(value_, decimals_);
      cell_.text = rtrimmed(text_);
      cell_.number = value_.number();
      return;
    case Type::Char:
    case Type::Memo: cell_.text = value_.text(); return;
    default: text_ = value_text(value_); cell_.text = text_;
  }
}

char* ColumnReader::keep(std::string_view bytes) {
  char* to = short_text_;
  if (bytes.size() > sizeof short_text_) {
    text_.resize(bytes.size());
    to = text_.data();
  }
  std::memcpy(to, bytes.data(), bytes.size());
  return to;
}

bool ColumnReader::read_field(const RawField& raw, char* own) {
  const std::string_view bytes(raw.bytes, static_cast<size_t>(raw.len));
  switch (raw.type) {
    case 'C': {
      char* text = own ? own : keep(bytes);
      // Some programs pad with NULs; they read as blanks.
      if (std::memchr(text, '\0', bytes.size())) std::replace(text, text + bytes.size(), '\0', ' ');
      cell_.type = Type::Char;
      cell_.text = {text, bytes.size()};
      return true;
    }
    case 'N': read_number(bytes, raw.dec, own); return true;
    case 'D': read_date(bytes); return true;
    case 'L': {
      const char c = bytes[0];
      cell_.type = Type::Logic;
      cell_.text = c == 'T' || c == 't' || c == 'Y' || c == 'y' ? ".T." : ".F.";
      return true;
    }
    default: return false;  // memo text and other kinds through the value
  }
}

// The value is the one the table's reader gives; the text is STR of it in the field's
// width at the column's decimals. When the stored bytes are exactly that text (a
// number right-aligned in its field with the field's decimals, as the table writes
// it, shown with those decimals) they are taken as they are.
void ColumnReader::read_number(std::string_view b, int dec, char* own) {
  cell_.type = Type::Num;
  const size_t len = b.size();
  size_t i = 0;
  while (i < len && b[i] == ' ') ++i;
  const size_t blanks = i;
  const bool negative = i < len && b[i] == '-';
  if (negative) ++i;
  const size_t int_from = i;
  uint64_t m = 0;
  for (; i < len && is_digit(b[i]); ++i) m = m * 10 + static_cast<uint64_t>(b[i] - '0');
  const size_t int_digits = i - int_from;
  const bool point = i < len && b[i] == '.';
  size_t frac_digits = 0;
  if (point) {
    const size_t frac_from = ++i;
    for (; i < len && is_digit(b[i]); ++i) m = m * 10 + static_cast<uint64_t>(b[i] - '0');
    frac_digits = i - frac_from;
  }
  const size_t digits = int_digits + frac_digits;
  if (i != len || digits == 0 || digits > kExactDigits) {
    // Blanks, overflow stars, NULs, a plus sign, trailing text, long numbers.
    cell_.number = number::parse_field(b);
    text_ = number::str(cell_.number, static_cast<int>(len), decimals_);
    cell_.text = rtrimmed(text_);
    return;
  }
  const double v = static_cast<double>(m) / kPow10[frac_digits];
  cell_.number = negative && v != 0 ? -v : v;
  const bool as_str = decimals_ == dec && (dec > 0 ? point && frac_digits == static_cast<size_t>(dec) : !point) &&
                      !(negative && m == 0) &&
                      // No leading zeros; a zero integer part is "0", left out only where it would not fit.
                      (int_digits == 0 ? blanks == 0 && dec > 0 : int_digits == 1 || b[int_from] != '0');
  if (as_str) {
    cell_.text = {own ? own : keep(b), len};
    return;
  }
  text_ = number::str(cell_.number, static_cast<int>(len), decimals_);
  cell_.text = rtrimmed(text_);
}

void ColumnReader::read_date(std::string_view bytes) {
  cell_.type = Type::Date;
  uint64_t stored = 0;
  if (bytes.size() == 8) std::memcpy(&stored, bytes.data(), 8);
  if (bytes.size() != 8 || !date_known_ || stored != date_bytes_) {
    date_text_ = date::dtoc(bytes.size() == 8 ? date::from_dtos(bytes) : kEmptyDate);
    date_bytes_ = stored;
    date_known_ = bytes.size() == 8;
  }
  cell_.text = date_text_;
}

}  // namespace kova::report
