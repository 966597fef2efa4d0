// The table browser's view of a work area: DBEDIT moves the area's own record pointer,
// so its filter, SET DELETED, the index order and the relations all apply.
#pragma once

#include <string>
#include <vector>

#include "services/expr/context.h"
#include "services/forms/browse_source.h"
#include "services/forms/dbedit.h"
#include "services/table/workspace.h"

namespace kova {

class BrowseArea : public BrowseSource {
 public:
  // Browses work area `area` (1..255) of the workspace; it need not be the current one.
  BrowseArea(table::Workspace& ws, int area);

  void go_top() override;
  void go_bottom() override;
  long skip(long n) override;
  bool eof() const override;
  bool bof() const override;
  long recno() const override;
  void goto_record(long recno) override;
  // True when no record is visible. Looks without losing the pointer's place.
  bool is_empty() override;
  // Column values with the browsed area current, so that unaliased field names in the
  // column expressions name its fields.
  std::vector<Value> values(const std::vector<ColumnValue>& columns) override;

 private:
  table::Area& area() const { return ws_.area(area_); }

  table::Workspace& ws_;
  int area_;
};

// The columns of DBEDIT: each text compiled once (a syntax error raises the expression
// error at once) and evaluated in `ctx` in the browsed area. Without texts, every field
// of the area in order.
std::vector<BrowseColumn> browse_columns(ExprContext& ctx, table::Workspace& ws, int area,
                                         const std::vector<std::string>& texts);

}  // namespace kova
