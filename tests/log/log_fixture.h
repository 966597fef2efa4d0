// The shipping log's test fixture: the six log tables made from their layouts with a
// few sample records and every index file, distinct colours, and checks by colour name.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "services/runtime/runtime.h"
#include "services/screen/color.h"
#include "support/session/session.h"

namespace kova::test {

using Fields = std::map<std::string, Value>;

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // The table of a layout in `dir` (a subdirectory of the current one, "" for it),
  // its records given by field name, and its index files built.
  void make(const data::TableLayout& layout, const std::vector<Fields>& records, const std::string& dir = "");
  // The point-of-sale shipper table, which the log opens but never creates.
  void make_pos_shippers(const std::string& dir = "");
  // All six tables in the current directory with the sample records below.
  void make_all();
  // Makes the current directory's file disappear (a table "missing").
  void remove_file(const std::string& name);

  // The attribute that the colour variable's standard colour gives.
  uint8_t colour_of(const std::string& var) const;
  // What the screen buffer holds (drawn or not): a piece of a row, a row without
  // trailing blanks.
  std::string text(int row, int col, int len) const { return s.screen_text(row, col, len); }
  std::string row(int r) const;
  uint8_t attr(int row, int col) { return s.rt().screen.cell(row, col).attr; }

  void set_var(const std::string& name, const Value& v);

  Session s;
};

// A date by year, month and day.
DayNumber day(int y, int m, int d);

// Sample records: two customers (one with a second address line), three headers
// (the first has no ship-to second line, the second a long city line) and lines.
Fields customer_record(int number);
std::vector<Fields> sample_headers();
std::vector<Fields> sample_lines();

}  // namespace kova::test
