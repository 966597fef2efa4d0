/*
 * Checks the Runtime from outside, mostly by handing it expression text and reading the value that
 * comes back. Each test builds its own session, so files, variables, work areas and the clock
 * start fresh and the tests can run in any order. Files are written under host paths in the
 * session's directory, while the expressions name them in DOS style.
 */
#include "services/runtime/runtime.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "services/expr/expression.h"
#include "services/files/dos_names.h"
#include "services/table/table.h"
#include "services/value/error.h"
#include "support/session/session.h"

namespace kova {
namespace {

TEST(Runtime, FileFunctionsLookThroughDosNames) {
  test::Session s;
  s.dir().write("KOVALOG.CFG", "x");
  s.dir().write("LOGHEAD.DBF", std::string(1000, 'a'));
  ::mkdir(s.dir().file("SUB").c_str(), 0755);
  s.dir().write("SUB/INV.DBF", "inv");
  Runtime& rt = s.rt();
  EXPECT_TRUE(rt.eval("FILE('kovalog.cfg')").truth());
  // The lower-case DOS path must find SUB/INV.DBF, with its leading backslash standing for the
  // session's directory.
  EXPECT_TRUE(rt.eval("FILE('\\sub\\inv.dbf')").truth());
  EXPECT_FALSE(rt.eval("FILE('NONE.DBF')").truth());
  EXPECT_EQ(rt.eval("MEMOREAD('\\SUB\\INV.DBF')").text(), "inv");

  rt.vars.set("ANAMES", Value::array(3));
  rt.vars.set("ASIZES", Value::array(3));
  // INV.DBF fits the mask too but lies in SUB, so a count of 1 shows that ADIR does not descend
  // into subdirectories.
  EXPECT_EQ(rt.eval("ADIR('*.DBF', ANAMES, ASIZES)").number(), 1);
  EXPECT_EQ(rt.eval("ANAMES[1]").text(), "LOGHEAD.DBF");
  EXPECT_EQ(rt.eval("ASIZES[1]").number(), 1000);
  EXPECT_EQ(rt.eval("TYPE('ANAMES[2]')").text(), "U");  // untouched elements stay NIL
}

TEST(Runtime, ProcFrameNamesTheProcedureAndScopesItsPrivates) {
  test::Session s;
  Runtime& rt = s.rt();
  EXPECT_EQ(rt.procs.current(), "<startup>");
  {
    ProcFrame f(rt, "FLOG");
    rt.vars.declare_private("XTEMP1", Value::num(1));
    EXPECT_EQ(rt.procs.current(), "FLOG");
    {
      ProcFrame g(rt, "FINDER");
      EXPECT_EQ(rt.eval("XTEMP1 + 1").number(), 2);  // the caller's private is seen
    }
    EXPECT_EQ(rt.procs.current(), "FLOG");
  }
  // The private ended with the frame that declared it, when f was destroyed at the closing brace.
  EXPECT_FALSE(rt.vars.exists("XTEMP1"));
  EXPECT_EQ(rt.procs.current(), "<startup>");
}

TEST(Runtime, UnmappedDriveIsAnOpenError) {
  test::Session s;
  try {
    (void)s.rt().host_path("Q:\\DATA\\LOGHEAD.DBF");
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::OpenError);
    // The error carries the DOS path as the caller wrote it.
    EXPECT_EQ(e.subject(), "Q:\\DATA\\LOGHEAD.DBF");
  }
}

TEST(Runtime, DateAndTimeComeFromTheClock) {
  test::Session s;
  EXPECT_EQ(s.rt().eval("DTOC(DATE())").text(), "03/15/24");
  EXPECT_EQ(s.rt().eval("TIME()").text(), "14:05:09");
  // 61 seconds carry into the minutes: 14:05:09 becomes 14:06:10.
  s.clock().advance_ms(61'000);
  EXPECT_EQ(s.rt().eval("TIME()").text(), "14:06:10");
}

TEST(Runtime, ExpressionsSeeTheFieldsOfTheWorkAreasFirst) {
  test::Session s;
  Runtime& rt = s.rt();
  const std::string path = s.dir().file("SHIPPERS.DBF");
  table::Table::create(rt.os.fs, rt.os.clock, path, {{"SHIPPER", 'C', 20, 0}, {"ZONE", 'N', 3, 0}});
  table::UseOptions opts;
  opts.alias = "F";
  ASSERT_TRUE(rt.db.use(path, opts));
  ASSERT_TRUE(rt.db.current().append_blank());
  rt.vars.set("SHIPPER", Value::chr("variable"));
  rt.db.replace("SHIPPER", Value::chr("UPS"));
  EXPECT_EQ(rt.eval("TRIM(SHIPPER)").text(), "UPS");
  EXPECT_EQ(rt.eval("F->SHIPPER").text().substr(0, 3), "UPS");
  EXPECT_EQ(rt.eval("RECNO()").number(), 1);
  // With no area open the field is gone, and the variable of the same name shows through again.
  rt.db.close_all();
  EXPECT_EQ(rt.eval("SHIPPER").text(), "variable");
}

}  // namespace
}  // namespace kova
