// A browse source over rows held in memory, with rows that can be hidden as a filter
// would hide records: for browsing arrays and for testing the browser.
#pragma once

#include <cstddef>
#include <vector>

#include "services/forms/browse_source.h"

namespace kova {

class RowsBrowseSource : public BrowseSource {
 public:
  using Row = std::vector<Value>;
  explicit RowsBrowseSource(std::vector<Row> rows = {});

  void go_top() override;
  void go_bottom() override;
  long skip(long n) override;
  bool eof() const override { return pos_ >= rows_.size(); }
  bool bof() const override { return bof_; }
  long recno() const override { return static_cast<long>(pos_) + 1; }
  void goto_record(long recno) override;
  bool is_empty() override;

  // A column expression reading field i of the current row; at end of file a blank of
  // the first row's type and width, as a table's phantom record shows.
  ColumnValue column(size_t i) const;

  // The rows, changeable as a user function would change records; hidden rows are
  // passed over by every move except goto_record.
  std::vector<Row>& rows() { return rows_; }
  void set_hidden(long recno, bool hidden);
  void append(Row row);

 private:
  bool visible(size_t i) const { return i < rows_.size() && !hidden_[i]; }
  Value blank(size_t col) const;

  std::vector<Row> rows_;
  std::vector<bool> hidden_;
  size_t pos_ = 0;
  bool bof_ = false;
};

}  // namespace kova
