// Record-pointer moves over rows in memory, with work-area rules at both ends.
#include "services/forms/browse_source_rows.h"

#include <string>

namespace kova {

// Moves a pointer over the rows, where pos_ equal to the number of rows is the end-of-file
// position and bof_ tells whether the last move ran into the start. hidden_ runs parallel to
// rows_, one flag per row, and can take its size from rows_ here because rows_ is declared, and so
// filled, first. go_top, go_bottom and skip pass over hidden rows; the first two end at end of
// file when no row is visible.
RowsBrowseSource::RowsBrowseSource(std::vector<Row> rows) : rows_(std::move(rows)), hidden_(rows_.size(), false) {
  go_top();
}

void RowsBrowseSource::go_top() {
  bof_ = false;
  pos_ = 0;
  while (pos_ < rows_.size() && !visible(pos_)) ++pos_;
}

void RowsBrowseSource::go_bottom() {
  bof_ = false;
  for (size_t i = rows_.size(); i-- > 0;) {
    if (visible(i)) {
      pos_ = i;
      return;
    }
  }
  pos_ = rows_.size();
}

long RowsBrowseSource::skip(long n) {
  bof_ = false;
  long moved = 0;
  if (n > 0) {
    while (moved < n && pos_ < rows_.size()) {
      size_t next = pos_ + 1;
      while (next < rows_.size() && !visible(next)) ++next;
      pos_ = next;
      // This step is not counted: from record 2 of 3 visible rows, skip(5) ends here and returns
      // 1.
      if (pos_ >= rows_.size()) break;  // stepped onto the end-of-file position
      ++moved;
    }
  } else if (n < 0) {
    while (moved > n) {
      size_t prev = pos_;
      bool found = false;
      while (prev > 0) {
        --prev;
        if (visible(prev)) {
          found = true;
          break;
        }
      }
      if (!found) {
        bof_ = true;
        // Before the first record: stay on the first visible one (if the pointer was
        // on a hidden record or at the end, that is the first visible record).
        if (!visible(pos_)) go_top();
        // go_top() clears bof_, so it is set again after it.
        bof_ = true;
        break;
      }
      pos_ = prev;
      --moved;
    }
  }
  return moved;
}

// A hidden row is accepted as it stands; a number out of range gives end of file.
void RowsBrowseSource::goto_record(long recno) {
  bof_ = false;
  if (recno < 1 || recno > static_cast<long>(rows_.size())) {
    pos_ = rows_.size();
    return;
  }
  pos_ = static_cast<size_t>(recno - 1);
}

bool RowsBrowseSource::is_empty() {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (visible(i)) return false;
  return true;
}

void RowsBrowseSource::set_hidden(long recno, bool hidden) {
  if (recno >= 1 && recno <= static_cast<long>(rows_.size())) hidden_[static_cast<size_t>(recno - 1)] = hidden;
}

// Both vectors must grow together, since visible() uses one index for the two.
void RowsBrowseSource::append(Row row) {
  rows_.push_back(std::move(row));
  hidden_.push_back(false);
}

Value RowsBrowseSource::blank(size_t col) const {
  if (rows_.empty() || col >= rows_.front().size()) return Value::chr("");
  const Value& like = rows_.front()[col];
  switch (like.type()) {
    case Type::Char: return Value::chr(std::string(like.text().size(), ' '));
    case Type::Memo: return Value::memo("");
    case Type::Num: return Value::num(0, like.width(), like.decimals());
    case Type::Date: return Value::date(kEmptyDate);
    case Type::Logic: return Value::logic(false);
    default: return Value();
  }
}

// The lambda keeps this and reads pos_ when called, so it follows the pointer and must not outlive
// the source.
ColumnValue RowsBrowseSource::column(size_t i) const {
  return [this, i]() -> Value {
    if (pos_ >= rows_.size() || i >= rows_[pos_].size()) return blank(i);
    return rows_[pos_][i];
  };
}

}  // namespace kova
