// Shared pieces of the work-area tests: stations (a workspace with its own variables,
// functions and error system) on one temporary directory, small tables made in the
// test, and walks over an area in its current order.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "services/expr/expression.h"
#include "services/expr/functions.h"
#include "services/files/clock.h"
#include "services/files/posix_io.h"
#include "services/table/workspace.h"
#include "services/value/date.h"
#include "services/value/error_system.h"
#include "services/vars/vars.h"
#include "support/temp_dir.h"

namespace kova::table::test {

// One station: its own work areas and expression services.
struct Station {
  Station(io::FileIO& io, Clock& clock) : ws(io, clock) {
    ws.use_expressions(vars, funcs, errors);
    register_table_functions(funcs, ws);
  }
  Value eval(const std::string& text) { return Expression::compile(text).eval(ws.expr_context()); }

  Vars vars;
  Functions funcs;
  ErrorSystem errors;
  Workspace ws;
};

using Row = std::vector<Value>;

class WorkspaceTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir.file(name); }

  // A table of the given fields and rows (values in field order, NIL left blank).
  void make(const std::string& name, const std::vector<FieldSpec>& fields, const std::vector<Row>& rows) {
    Table::create(*io, clock, path(name), fields);
    std::unique_ptr<Table> t;
    OpenOptions o;
    o.mode = OpenMode::Exclusive;
    ASSERT_EQ(Table::open(*io, clock, path(name), o, t), OpenStatus::Ok);
    for (const Row& row : rows) {
      ASSERT_TRUE(t->append_blank());
      for (size_t i = 0; i < row.size(); ++i)
        if (!row[i].is_nil()) t->put(static_cast<int>(i), row[i]);
    }
  }

  // CUST.DBF: NAME C 10, CODE N 5, SINCE D 8, the rows Smith/3, Adams/1, Jones/2,
  // Brown/5, Adler/4 in that record order.
  void make_customers() {
    make("CUST.DBF", {{"NAME", 'C', 10, 0}, {"CODE", 'N', 5, 0}, {"SINCE", 'D', 8, 0}},
         {{c("Smith"), n(3), d(2024, 1, 5)},
          {c("Adams"), n(1), d(2023, 6, 1)},
          {c("Jones"), n(2), d(2024, 2, 29)},
          {c("Brown"), n(5), d(2022, 12, 31)},
          {c("Adler"), n(4), d(2023, 6, 2)}});
  }

  static Value c(const std::string& s) { return Value::chr(s); }
  static Value n(double v) { return Value::num(v); }
  static Value d(int y, int m, int day) { return Value::date(date::from_ymd(y, m, day)); }

  // Record numbers from the top to the end, and from the bottom to the beginning.
  static std::vector<uint32_t> walk(Area& a) {
    std::vector<uint32_t> out;
    for (a.go_top(); !a.eof() && out.size() < 1000; a.skip()) out.push_back(a.recno());
    return out;
  }
  static std::vector<uint32_t> walk_back(Area& a) {
    std::vector<uint32_t> out;
    for (a.go_bottom(); !a.bof() && !a.eof() && out.size() < 1000; a.skip(-1)) out.push_back(a.recno());
    return out;
  }
  static std::string text_of(Area& a, const std::string& field) {
    return a.table().get(a.table().field_index(field)).text();
  }

  kova::test::TempDir dir;
  std::unique_ptr<io::FileIO> io = io::make_posix_io();
  VirtualClock clock{LocalTime{2024, 3, 15, 10, 0, 0, 0}};
  Station st{*io, clock};
  Workspace& ws = st.ws;
};

}  // namespace kova::table::test
