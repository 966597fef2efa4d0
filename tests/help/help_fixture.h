// The help subsystem's test fixture: a session with a distinct colour in each of the
// 18 colour variables, the module and user settings, the help table and files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/runtime/runtime.h"
#include "support/session/session.h"

namespace kova::test {

// One record of the help table, its texts trimmed.
struct HelpRecord {
  std::string module, callprg, helpvar, note, lastuser;
  DayNumber lastdate = 0;
  bool operator==(const HelpRecord&) const = default;
};
std::ostream& operator<<(std::ostream& os, const HelpRecord& r);

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // The standard attribute of a colour variable's colour.
  uint8_t colour_of(const std::string& var);
  void set_var(const std::string& name, const Value& v);
  // The screen buffer (drawn or not): a piece of a row, a whole row without trailing
  // blanks, the attribute of a cell.
  std::string text(int row, int col, int len) const { return s.screen_text(row, col, len); }
  std::string row(int r) const;
  uint8_t attr(int row, int col) { return s.rt().screen.cell(row, col).attr; }
  // A file of the current directory (or "KOVA/NAME" under the root of drive C).
  void write(const std::string& name, const std::string& bytes);

  // An empty help table with its index in `dir` ("" the current directory, "KOVA" the
  // \KOVA\ directory of drive C).
  void make_help_table(const std::string& dir = "");
  // The help table's records in record order, read with the index closed.
  std::vector<HelpRecord> help_records(const std::string& dir = "");

  Session s;
};

}  // namespace kova::test
