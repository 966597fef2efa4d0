// Shared pieces of the log's record-procedure tests: the colour variables, a small
// customer table with its five indexes, and a second station on the same directory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "support/other_station_fixture.h"
#include "support/session/session.h"

namespace kova::test {
using namespace kova::key;

// Sets up what the log's screens need before a test drives them: colour variables declared and
// filled in the session's runtime, then a customer table written to the session's directory.
// Building and opening are separate steps: make_customers() creates the table and its index files
// and leaves the area closed, and open_customers() reopens it with those indexes attached. The
// small readers at the end evaluate expressions against whichever area is current, so they need a
// table open.
inline void set_colour_variables(Runtime& rt) {
  const auto& names = shell::colour_names();
  const auto& strings = shell::scheme_strings(shell::ColourScheme::Bright);
  // Names and strings are matched by position, so the scheme needs at least as many strings as
  // there are names.
  for (size_t i = 0; i < names.size(); ++i) {
    rt.vars.declare_public(names[i]);
    rt.vars.set(names[i], Value::chr(std::string(strings[i])));
  }
}

// CUSTOMER with the log's indexes by number, name and phone digits, plus one on a
// logical field; order 1 controls after open_customers().
class CustomerTable : public ::testing::Test {
 protected:
  void SetUp() override { set_colour_variables(s.rt()); }

  void make_customers(const std::vector<Session::Row>& rows) {
    s.make_table("CUSTOMER.DBF",
                 {{"CUSTOMER", 'N', 6, 0},
                  {"NAME", 'C', 20, 0},
                  {"PHONE", 'C', 14, 0},
                  {"DATE", 'D', 8, 0},
                  {"ACTIVE", 'L', 1, 0}},
                 rows);
    s.use("CUSTOMER.DBF", "A");
    table::Area& a = s.rt().db.current();
    // The phone key is the last four characters, padded on the left: "(212) 774-4321" gives
    // "4321", and "12" would give "  12".
    const std::vector<std::pair<std::string, std::string>> keys = {{"CUSTOMER", "CUSTOMER"},
                                                                   {"NAME", "CUSTNAME"},
                                                                   {"RIGHT(space(4)+RTRIM(PHONE),4)", "CUSTPHON"},
                                                                   {"ACTIVE", "CUSTACT"}};
    for (const auto& [key, file] : keys) a.index_on(key, s.dir().file(file + ".NTX"), false);
    s.rt().db.close_current();
  }
  // The list's sequence sets the order numbers tests rely on: 2 is by name, 3 by phone.
  void open_customers() { s.use("CUSTOMER.DBF", "A", {"CUSTOMER.NTX", "CUSTNAME.NTX", "CUSTPHON.NTX", "CUSTACT.NTX"}); }
  // Numbers 4 to 9 stay free, so the next customer is 11, not 5; customers 3 and 10 share the
  // phone key "4321".
  void make_sample_customers() {
    make_customers({
        {Value::num(1), Value::chr("Brown Ltd"), Value::chr("555-1234"), {}, Value::logic(true)},
        {Value::num(2), Value::chr("Smith & Co"), Value::chr("555-9876"), {}, Value::logic(true)},
        {Value::num(3), Value::chr("Able Supply"), Value::chr("555-4321"), {}, Value::logic(false)},
        {Value::num(10), Value::chr("Stone Works"), Value::chr("(212) 774-4321"), {}, Value::logic(true)},
    });
    open_customers();
  }
  table::Area& area() { return s.rt().db.current(); }
  // Text keeps its trailing blanks to the field's width; a value of another type gives an empty
  // string.
  std::string field(const char* name) {
    const Value v = s.rt().eval(name);
    return v.is_char() ? v.text() : std::string();
  }
  double number(const char* name) { return s.rt().eval(name).number(); }

  Session s;
};

}  // namespace kova::test
