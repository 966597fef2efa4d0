// One report column's text for the current record: from the value of its expression,
// or, for a column that is a bare field, straight from the field's stored bytes.
#pragma once

#include <string>
#include <string_view>

#include "services/expr/expression.h"

namespace kova::report {

// What a detail line shows of one column.
struct Cell {
  Type type = Type::Nil;  // of the column's value
  // A number: STR's text in its own width at the column's decimals. Anything else:
  // the text to cut into the column's lines (a date as DTOC, a logical as .T./.F.).
  std::string_view text;
  double number = 0;  // a number's value, for the totals
};

// Reads a column record by record. A column whose contents are a field name reads
// the field's bytes (character, numeric, date and logical fields) and gives exactly
// the text the field's value would, without building a Value; stored numbers that
// are already STR's text in the field's width and decimals are taken as they are.
// Memo fields, and everything else, go through the expression.
class ColumnReader {
 public:
  // `decimals`: the column's decimals for numbers (already limited by its width).
  ColumnReader(const Expression& contents, int decimals) : contents_(contents), decimals_(decimals) {}

  // The column of the current record; its text lives until the next read.
  const Cell& read(ExprContext& ctx);
  // Whether the last read ran the column's expression (which may have done anything).
  bool ran_expression() const { return ran_expression_; }

  // Binds the column to the place of its field in the current area's record, for
  // read_record(): true for a bare field name without alias of the current area
  // (not a memo). Holds while the current area and its layout stay.
  bool bind(ExprContext& ctx);
  bool bound() const { return bound_; }
  // The column of the current record of the area it is bound to.
  const Cell& read_record(const char* record) {
    read_field(RawField{record + offset_, len_, dec_, type_}, nullptr);
    return cell_;
  }
  // The same from a copy of the record that the caller keeps until the next record:
  // the cell's text may lie in it (and the copy's NULs are made blanks).
  const Cell& read_copy(char* record) {
    read_field(RawField{record + offset_, len_, dec_, type_}, record + offset_);
    return cell_;
  }
  // Where the bound field ends in the record.
  size_t bound_end() const { return offset_ + static_cast<size_t>(len_); }

 private:
  // `own`: the bytes, writable and kept by the caller; null when they must be copied.
  bool read_field(const RawField& raw, char* own);
  void read_number(std::string_view bytes, int dec, char* own);
  void read_date(std::string_view bytes);
  void from_value();
  // A copy of field bytes that lives until the next read.
  char* keep(std::string_view bytes);

  const Expression& contents_;
  int decimals_;
  Cell cell_;
  bool ran_expression_ = false;
  bool bound_ = false;
  size_t offset_ = 0;  // of the bound field in the record
  int len_ = 0, dec_ = 0;
  char type_ = 'C';
  Value value_;
  std::string text_;
  char short_text_[64];  // a short field's bytes: most fields are no longer
  // The last date shown: logs run in date order, so the next is often the same.
  bool date_known_ = false;
  uint64_t date_bytes_ = 0;
  std::string date_text_;
};

}  // namespace kova::report
