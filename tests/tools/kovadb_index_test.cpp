// kovadb info and check with index files, run as a program: the key expression of
// each index, a sound table and its indexes passing, and every fault named with the
// index file it is in.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "kovadb_run.h"
#include "services/expr/functions.h"
#include "services/files/clock.h"
#include "services/files/posix_io.h"
#include "services/table/ntx.h"
#include "services/table/workspace.h"
#include "services/value/error_system.h"
#include "services/vars/vars.h"

namespace kova::test {
namespace {

using table::NtxFile;

// Builds a small table with two indexes through the engine's own classes, closes them, and then
// runs kovadb on the files. The tests compare the program's exact output, first on sound files,
// then after damage done either through NtxFile, which changes an index behind the table's back,
// or by overwriting a byte of the table.
class KovadbIndex : public ::testing::Test {
 protected:
  // LOGHEAD.DBF: LOG N 6, SHIPNAME C 12, SHIPPED D 8 with four records (the third
  // deleted), indexed on SHIPNAME (LOGNAME.NTX) and STR(LOG,6) (LOGNO.NTX).
  void SetUp() override {
    ws.use_expressions(vars, funcs, errors);
    table::register_table_functions(funcs, ws);
    table::Table::create(*io, clock, dir.file("LOGHEAD.DBF"),
                         {{"LOG", 'N', 6, 0}, {"SHIPNAME", 'C', 12, 0}, {"SHIPPED", 'D', 8, 0}});
    table::UseOptions o;
    o.exclusive = true;
    ASSERT_TRUE(ws.use(dir.file("LOGHEAD.DBF"), o));
    table::Area& a = ws.current();
    const char* names[] = {"UPS", "Fedex", "UPS", "Airborne"};
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(a.append_blank());
      a.replace("LOG", Value::num(1001 + i));
      a.replace("SHIPNAME", Value::chr(names[i]));
    }
    // The deleted record keeps its entry in both indexes, so a sound check has to accept it, and a
    // later test can remove its key.
    a.go_to(3);
    a.delete_record();
    a.index_on("SHIPNAME", dir.file("LOGNAME"), false);
    a.index_on("STR(LOG,6)", dir.file("LOGNO"), false);
    // kovadb runs as a program of its own, so the exclusively opened table and its indexes are
    // closed before a test starts it.
    ws.close_all();
  }
  std::string file(const std::string& name) const { return dir.file(name); }
  void change_index(const std::string& name, const std::function<void(NtxFile&)>& change) {
    // The opened index is a temporary that lives until this statement ends, so it is closed again
    // before kovadb reads the file.
    change(*NtxFile::open(*io, file(name)));
  }
  // Pads to the 12 bytes of SHIPNAME, the width of the stored keys. A name longer than 12 would
  // wrap the unsigned subtraction.
  static std::string ship_key(const std::string& name) { return name + std::string(12 - name.size(), ' '); }

  TempDir dir;
  std::unique_ptr<io::FileIO> io = io::make_posix_io();
  VirtualClock clock{LocalTime{2024, 3, 15, 10, 0, 0, 0}};
  Vars vars;
  Functions funcs;
  ErrorSystem errors;
  // Built from io and clock, so it must stay declared after them; it is also destroyed before
  // them.
  table::Workspace ws{*io, clock};
};

TEST_F(KovadbIndex, InfoListsTheStructureAndEachIndexKey) {
  KovadbOutcome r = run_kovadb({"info", file("LOGHEAD.DBF"), file("LOGNAME.NTX"), file("LOGNO")});
  ASSERT_EQ(r.code, 0) << r.err;
  // The header is 32 bytes, three descriptors of 32 and an end byte, 129 in all; a record is the
  // deletion flag plus 6 + 12 + 8, so 27.
  EXPECT_EQ(r.out,
            "version: 0x03\n"
            "fields: 3\n"
            "records: 4\n"
            "header length: 129\n"
            "record length: 27\n"
            "LOG N 6 0\n"
            "SHIPNAME C 12 0\n"
            "SHIPPED D 8 0\n"
            "LOGNAME.NTX: SHIPNAME\n"
            "LOGNO.NTX: STR(LOG,6)\n");
  // An index that cannot be read is named on the error output and nowhere else.
  dir.write("TEXT.NTX", "just some words\r\n");
  r = run_kovadb({"info", file("LOGHEAD"), file("NONE.NTX"), file("TEXT"), file("LOGNO")});
  EXPECT_EQ(r.code, 1);
  ASSERT_NE(r.out.find("SHIPPED D 8 0\n"), std::string::npos) << r.out;
  // Comparing everything from the last field line on proves that no line for the two bad indexes
  // stands between it and LOGNO.
  EXPECT_EQ(r.out.substr(r.out.find("SHIPPED D 8 0\n")), "SHIPPED D 8 0\nLOGNO.NTX: STR(LOG,6)\n") << r.out;
  EXPECT_NE(r.err.find("NONE.NTX"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("index file corrupted"), std::string::npos) << r.err;
}

TEST_F(KovadbIndex, CheckPassesASoundTableWithItsIndexes) {
  KovadbOutcome r = run_kovadb({"check", file("LOGHEAD"), file("LOGNAME"), file("LOGNO.NTX")});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out, "ok\n");
}

TEST_F(KovadbIndex, CheckNamesEachFaultOfEachIndex) {
  change_index("LOGNAME.NTX", [](NtxFile& f) {
    // Record 2 loses its only entry and is reported missing, while record 3 goes from UPS to USPS:
    // still listed, but under a key its data does not give.
    ASSERT_TRUE(f.remove(ship_key("Fedex"), 2));
    ASSERT_TRUE(f.remove(ship_key("UPS"), 3));
    ASSERT_TRUE(f.insert(ship_key("USPS"), 3));
  });
  change_index("LOGNO.NTX", [](NtxFile& f) {
    // The table has four records, so all three numbers lie past its end; they are reported as one
    // count, not one line each.
    for (uint32_t r : {5u, 6u, 40u}) ASSERT_TRUE(f.insert("  1005", r));
  });
  KovadbOutcome r = run_kovadb({"check", file("LOGHEAD"), file("LOGNAME"), file("LOGNO")});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out,
            "LOGNAME.NTX: record 2 missing\n"
            "LOGNAME.NTX: record 3 listed under the wrong key\n"
            "LOGNO.NTX: 3 entries for records that do not exist\n");
  // Without the indexes the table alone is sound.
  r = run_kovadb({"check", file("LOGHEAD")});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "ok\n");
}

TEST_F(KovadbIndex, CheckReportsTableAndIndexFaultsTogether) {
  std::string bytes = TempDir::read(file("LOGHEAD.DBF"));
  // The header of 129 and three records of 27 end at offset 210, the deletion flag of record 4;
  // one further is the first byte of LOG.
  bytes[129 + 27 * 3 + 1] = 'x';  // LOG of record 4
  dir.write("LOGHEAD.DBF", bytes);
  KovadbOutcome r = run_kovadb({"check", file("LOGHEAD"), file("LOGNAME"), file("MISSING")});
  EXPECT_EQ(r.code, 1);
  // rfind from position 0 matches only at the start, so the table's fault has to come before those
  // of the indexes.
  EXPECT_EQ(r.out.rfind("record 4: field LOG is not a number\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\nMISSING.NTX: open error"), std::string::npos) << r.out;
  // LOGNAME is keyed on SHIPNAME, which the changed byte does not touch, so it stays without a
  // fault.
  EXPECT_EQ(r.out.find("LOGNAME.NTX"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace kova::test
