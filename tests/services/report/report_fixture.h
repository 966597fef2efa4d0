// What the report tests share: a session with a small ITEMS table, forms written from
// a few lines of readable source, and the printed text with its line ends made plain.
#pragma once

#include <string>
#include <string_view>

#include "services/report/form_source.h"
#include "services/report/frm_file.h"
#include "services/report/report_form.h"
#include "support/session/session.h"

namespace kova::test {

// The report with CR LF as "\n", each line's trailing blanks removed and a form feed
// shown as "<FF>" on a line of its own.
inline std::string plain_lines(std::string_view printed) {
  std::string out, line;
  auto end_line = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
    line.clear();
  };
  for (size_t i = 0; i < printed.size(); ++i) {
    const char c = printed[i];
    if (c == '\r' && i + 1 < printed.size() && printed[i + 1] == '\n') {
      end_line();
      ++i;
    } else if (c == '\f') {
      line += "<FF>";
      end_line();
    } else {
      line += c;
    }
  }
  if (!line.empty()) out += line + "|no line end";
  return out;
}

// The form most cases print over ITEMS, as source: a page 40 wide, `lines_per_page`
// long, without margins, then `settings`; the item name 8 wide under `name_heading`
// and the quantity 6 wide under "Qty", totalled.
inline std::string items_form(int lines_per_page, std::string_view name_heading, std::string_view settings = "") {
  std::string source = "\npage width = 40\n";
  source += "lines per page = " + std::to_string(lines_per_page) + "\n";
  source += "left margin = 0\nright margin = 0\n";
  source += settings;
  source += "column\n  contents = NAME\n  heading = " + std::string(name_heading) + "\n  width = 8\n";
  source += "column\n  contents = QTY\n  heading = Qty\n  width = 6\n  total = yes\n";
  return source;
}

class ReportFixture {
 public:
  using Row = Session::Row;

  // ITEMS: NAME C(20), QTY N(6,0), PRICE N(8,2), GRP C(2), SUB C(2), WHEN D.
  void make_items(const std::vector<Row>& rows) {
    s.make_table("ITEMS.DBF",
                 {{"NAME", 'C', 20, 0},
                  {"QTY", 'N', 6, 0},
                  {"PRICE", 'N', 8, 2},
                  {"GRP", 'C', 2, 0},
                  {"SUB", 'C', 2, 0},
                  {"WHEN", 'D', 8, 0}},
                 rows);
    s.use("ITEMS.DBF");
    s.rt().db.current().go_top();
  }
  static Row item(const std::string& name, double qty, double price, const std::string& grp = "A",
                  const std::string& sub = "x") {
    return {Value::chr(name), Value::num(qty, 0), Value::num(price, 2), Value::chr(grp), Value::chr(sub), Value()};
  }

  // Prints the current table through the form given as source.
  std::string print(std::string_view source, report::ReportRequest request = {}, bool printer = true) {
    report::StringSink sink(printer);
    request.destination = &sink;
    const report::Form form = report::read_frm(report::write_frm(report::parse_form_source(source)));
    printed_ok = report::print_report(s.rt(), form, request);
    return plain_lines(sink.text());
  }

  Session s;
  bool printed_ok = false;
};

}  // namespace kova::test
