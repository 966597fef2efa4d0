// What the table browser (DBEDIT) moves over: a record pointer with top, bottom, skip
// and end-of-file, and the column values of the current record.
#pragma once

#include <functional>
#include <vector>

#include "services/value/value.h"

namespace kova {

// One column's value for the current record (a compiled column expression).
using ColumnValue = std::function<Value()>;

// The table layer implements this over a work area, so that its filter, the deleted
// setting and its relations apply. The pointer follows work-area rules: skipping past
// the last record stands on the end-of-file position (eof() true, recno() one past the
// last); skipping back before the first stays on the first with bof() true; skip(-1)
// from the end-of-file position reaches the last record.
class BrowseSource {
 public:
  virtual ~BrowseSource() = default;
  virtual void go_top() = 0;
  virtual void go_bottom() = 0;
  // Moves n records (back when negative); returns how many records it really moved,
  // signed, not counting a step onto the end-of-file position.
  virtual long skip(long n) = 0;
  virtual bool eof() const = 0;
  virtual bool bof() const = 0;
  virtual long recno() const = 0;
  virtual void goto_record(long recno) = 0;
  // No record to show (none at all, or none passing the filter).
  virtual bool is_empty() = 0;
  // The values of the current record (blank ones of the right width at end of file).
  virtual std::vector<Value> values(const std::vector<ColumnValue>& columns) {
    std::vector<Value> out;
    out.reserve(columns.size());
    for (const auto& c : columns) out.push_back(c ? c() : Value());
    return out;
  }
};

}  // namespace kova
