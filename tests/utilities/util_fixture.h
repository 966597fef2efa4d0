// The utilities' test fixture: distinct colours, the public variables, a small
// CUSTOMER table with a memo and an index of its name, and reading tables back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "support/session/session.h"

namespace kova::test {

using namespace kova::key;

class UtilTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // CUSTOMER.DBF: CUSTNO N 5, NAME C 20, COST N 8 2, SINCE D, NOTES M; records
  // 1 SMITH 150, 2 JONES 50 (marked deleted), 3 BROWN 300; CUSTOMER.NTX on NAME
  // unless `indexed` is false.
  void make_customer(bool indexed = true);
  // Runs the procedure; true when it returned before the key script ran out.
  bool run(const std::function<void()>& procedure) { return !s.run(procedure); }

  // The records of a table in record order: "*" for a deleted one, then each field's
  // text trimmed, joined by "|" (memo texts included).
  std::vector<std::string> records(const std::string& table);
  // The NAME of each record in the order of an index.
  std::vector<std::string> names_in_order(const std::string& table, const std::string& index);

  std::string row(int r) const;
  std::string text(int r, int c, int len) const { return s.screen_text(r, c, len); }
  uint8_t colour_of(const std::string& var) const;
  bool heard(double frequency) const;

  Session s;
};

// Output of `kovadb ARGS` in the session's directory, with its exit code appended
// after a "=".
std::string kovadb(const Session& s, const std::string& args);
// What python3-dbfread reads of a table: one line per record (deleted ones with "*").
std::string dbfread(const std::string& path);
bool have_dbfread();

}  // namespace kova::test
