/*
 * Lets the table browser move through a work area and read its columns. Movement goes straight to
 * the area's own record pointer, so the area is looked up by number on each call and no position
 * is kept here. Column values are computed from expressions compiled beforehand, with the browsed
 * area selected around them. The workspace is held by reference and must outlive both the source
 * and the columns.
 */
#include "services/runtime/browse_area.h"

#include <memory>

#include "services/expr/expression.h"

namespace kova {

BrowseArea::BrowseArea(table::Workspace& ws, int area) : ws_(ws), area_(area) {
  (void)ws_.area(area_);  // an area number out of range fails here, not mid-browse
}

void BrowseArea::go_top() { area().go_top(); }
void BrowseArea::go_bottom() { area().go_bottom(); }
long BrowseArea::skip(long n) { return static_cast<long>(area().skip(n)); }
bool BrowseArea::eof() const { return area().eof(); }
bool BrowseArea::bof() const { return area().bof(); }
long BrowseArea::recno() const { return static_cast<long>(area().recno()); }

void BrowseArea::goto_record(long recno) {
  // Numbers outside the table stand on the end-of-file position, as GOTO does.
  const long past_end = static_cast<long>(area().lastrec()) + 1;
  // With 10 records, both 0 and 25 go to 11, the end-of-file position.
  area().go_to(static_cast<uint32_t>(recno < 1 || recno > past_end ? past_end : recno));
}

bool BrowseArea::is_empty() {
  table::Area& a = area();
  if (!a.used() || a.lastrec() == 0) return true;
  // Without a filter or hidden deleted records every record shows.
  if (a.filter_text().empty() && !ws_.deleted_hidden()) return false;
  // Only a real move to the top tells whether the filter or the deleted setting leaves a record,
  // so the place is noted first and restored after.
  const uint32_t here = a.recno();
  const bool was_eof = a.eof();
  a.go_top();
  const bool empty = a.eof();
  a.go_to(was_eof ? a.lastrec() + 1 : here);
  return empty;
}

std::vector<Value> BrowseArea::values(const std::vector<ColumnValue>& columns) {
  table::Workspace::AreaScope scope(ws_, area_);
  return BrowseSource::values(columns);
}

std::vector<BrowseColumn> browse_columns(ExprContext& ctx, table::Workspace& ws, int area,
                                         const std::vector<std::string>& texts) {
  std::vector<std::string> names = texts;
  if (names.empty()) {
    const table::Area& a = ws.area(area);
    for (int i = 1; i <= a.fcount(); ++i) names.push_back(a.field_name(i));
  }
  std::vector<BrowseColumn> columns;
  columns.reserve(names.size());
  for (const std::string& text : names) {
    auto compiled = std::make_shared<const Expression>(Expression::compile(text));
    // Copies of the closure share the one compiled expression; `ctx` is held by reference and must
    // outlive them.
    columns.push_back({text, [&ctx, &ws, area, compiled] {
                         table::Workspace::AreaScope scope(ws, area);
                         return compiled->eval(ctx);
                       }});
  }
  return columns;
}

}  // namespace kova
