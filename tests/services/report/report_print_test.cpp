// The report generator prints hand-built forms over a small table; each case compares
// the whole printed text.
#include <gtest/gtest.h>

#include "report_fixture.h"

namespace kova::test {
namespace {

// Item name 8 wide, quantity 6 wide and totalled, on a page 40 wide without margins.
const std::string kItemsForm = items_form(60, "Item;Name", "title = ITEMS\n");

// The page header of kItemsForm with the heading "KOVA": F = 40 - 32 = 8, so the
// heading follows after (8 - 4) / 2 + 1 blanks.
std::string items_page_header(int page) {
  // The five blanks are fixed, so this suits page numbers of one digit; the cases use 1 and 2. The
  // title gets (40 - 5) / 2 = 17 blanks. "Item;Name" takes two heading lines and Qty stands on the
  // first of them, right-aligned over its numbers, which makes the header eight lines long.
  return "Page No.     " + std::to_string(page) +
         "   KOVA\n"
         "03/15/24\n"
         "                 ITEMS\n"
         "\n"
         "Item        Qty\n"
         "Name\n"
         "\n"
         "\n";
}

// Page start (a line end, the form feed) and the first page's header.
const std::string kItemsHead = "\n<FF>\n" + items_page_header(1);

// One report to print: settings added to the common form, changes to the request, and the full
// text that must come out.
struct PrintCase {
  // Becomes part of the test's name through the lambda at the end of the list, so it must be
  // unique and made of letters and digits.
  const char* name;
  std::string extra_source;  // appended to kItemsForm
  // May be null when a case needs no change to the request. Setting `stop_after` to a number of
  // records makes the report end early; it starts at -1, which means no limit.
  std::function<void(Runtime&, report::ReportRequest&, int& stop_after)> setup;
  std::string expected;
};

// Holds no session itself; the test body builds a ReportFixture, so each case starts with a new
// table and record pointer.
class ReportPrint : public ::testing::TestWithParam<PrintCase> {};

TEST_P(ReportPrint, PrintsTheWholeText) {
  const PrintCase& c = GetParam();
  ReportFixture f;
  // The subgroup stays "y" from WASHER to NUT while the group changes from A to B. The grouped
  // case can therefore show that a new group closes and reopens the subgroup even though its value
  // is the same.
  f.make_items({ReportFixture::item("BOLT", 3, 1.5, "A", "x"), ReportFixture::item("WASHER", 12, 0.25, "A", "y"),
                ReportFixture::item("NUT", 5, 0.1, "B", "y")});
  report::ReportRequest req;
  // The trailing blanks are deliberate. Counted in full, the ten characters would not fit the room
  // of 8; trimmed to four, they get (8 - 4) / 2 + 1 = 3 blanks in front.
  req.heading = Value::chr("KOVA      ");
  int stop_after = -1;
  // Has to run before the while condition is made, because it is what may set `stop_after`.
  if (c.setup) c.setup(f.s.rt(), req, stop_after);
  int seen = 0;
  // True for the first `stop_after` calls and false from then on. With 2, BOLT and WASHER pass and
  // the third call ends the report before NUT. The lambda refers to local variables, which is fine
  // because the request is used up within this function.
  if (stop_after >= 0) req.while_condition = [&] { return seen++ < stop_after; };
  // The added settings come after the form's columns and still apply to the whole form. print()
  // takes its own copy of the request and puts its sink into it.
  EXPECT_EQ(f.print(std::string(kItemsForm) + c.extra_source, req), c.expected);
  // print() sets this flag, so it has a meaning only after the call above.
  EXPECT_TRUE(f.printed_ok);
}

// The totals can be checked by hand. Group A has 3 + 12 = 15, group B has 5, and the report 20;
// with subgroups, A splits into 3 for x and 12 for y. A report stopped after two records still
// closes its open group, so the subtotal and the total both read 15. A summary drops the record
// lines but keeps group headings and sums. With a new page per group, the form feed and the second
// header come between the subtotal of A and the heading of B, and the numbering goes on to 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportPrint,
    ::testing::Values(PrintCase{"DetailsAndTotal", "", nullptr,
                                std::string(kItemsHead) + "BOLT          3\n"
                                                          "WASHER       12\n"
                                                          "NUT           5\n"
                                                          "*** Total ***\n"
                                                          "             20\n"},
                      PrintCase{"GroupsAndSubgroups",
                                "group = GRP\ngroup heading = Group\nsubgroup = SUB\nsubgroup heading = Sub\n", nullptr,
                                std::string(kItemsHead) + "** Group A\n"
                                                          "* Sub x\n"
                                                          "BOLT          3\n"
                                                          "* Subsubtotal *\n"
                                                          "              3\n"
                                                          "\n"
                                                          "* Sub y\n"
                                                          "WASHER       12\n"
                                                          "* Subsubtotal *\n"
                                                          "             12\n"
                                                          "** Subtotal **\n"
                                                          "             15\n"
                                                          "\n"
                                                          "** Group B\n"
                                                          "\n"
                                                          "* Sub y\n"
                                                          "NUT           5\n"
                                                          "* Subsubtotal *\n"
                                                          "              5\n"
                                                          "** Subtotal **\n"
                                                          "              5\n"
                                                          "*** Total ***\n"
                                                          "             20\n"},
                      PrintCase{"SummaryPrintsOnlyTotals", "summary = yes\ngroup = GRP\ngroup heading = Group\n",
                                nullptr,
                                std::string(kItemsHead) + "** Group A\n"
                                                          "** Subtotal **\n"
                                                          "             15\n"
                                                          "\n"
                                                          "** Group B\n"
                                                          "** Subtotal **\n"
                                                          "              5\n"
                                                          "*** Total ***\n"
                                                          "             20\n"},
                      PrintCase{"DoubleSpacing", "double spacing = yes\n", nullptr,
                                std::string(kItemsHead) + "BOLT          3\n\n"
                                                          "WASHER       12\n\n"
                                                          "NUT           5\n\n"
                                                          "*** Total ***\n"
                                                          "             20\n"},
                      PrintCase{"NoRecordPassesStillPrintsHeaderAndZeroTotal", "",
                                [](Runtime&, report::ReportRequest& r, int&) { r.filter = [] { return false; }; },
                                // No record has shown that the quantity is a number: its heading
                                // stays left-aligned.
                                "\n<FF>\n"
                                "Page No.     1   KOVA\n"
                                "03/15/24\n"
                                "                 ITEMS\n"
                                "\n"
                                "Item     Qty\n"
                                "Name\n"
                                "\n"
                                "\n"
                                "*** Total ***\n"
                                "              0\n"},
                      PrintCase{"StoppedReportStillTotals", "group = GRP\ngroup heading = Group\n",
                                [](Runtime&, report::ReportRequest&, int& stop_after) { stop_after = 2; },
                                std::string(kItemsHead) + "** Group A\n"
                                                          "BOLT          3\n"
                                                          "WASHER       12\n"
                                                          "** Subtotal **\n"
                                                          "             15\n"
                                                          "*** Total ***\n"
                                                          "             15\n"},
                      PrintCase{"FilterSkipsRecords", "",
                                [](Runtime& rt, report::ReportRequest& r, int&) {
                                  // Record 2 is WASHER. Unlike a while condition, a filter that
                                  // says no just passes over the record, and the report goes on to
                                  // NUT; the total is 3 + 5 = 8. The reference to the runtime
                                  // stays valid because the fixture that owns the session outlives
                                  // the print.
                                  r.filter = [&rt] { return rt.db.current().recno() != 2; };
                                },
                                std::string(kItemsHead) + "BOLT          3\n"
                                                          "NUT           5\n"
                                                          "*** Total ***\n"
                                                          "              8\n"},
                      PrintCase{"NoEjectBeforeAndEjectAfter", "no eject before = yes\neject after = yes\n", nullptr,
                                "\n" + items_page_header(1) +
                                    "BOLT          3\n"
                                    "WASHER       12\n"
                                    "NUT           5\n"
                                    "*** Total ***\n"
                                    "             20\n"
                                    "<FF>\n"},
                      PrintCase{"NewPagePerGroup", "group = GRP\ngroup heading = Group\nnew page per group = yes\n",
                                nullptr,
                                std::string(kItemsHead) +
                                    "** Group A\n"
                                    "BOLT          3\n"
                                    "WASHER       12\n"
                                    "** Subtotal **\n"
                                    "             15\n"
                                    "<FF>\n" +
                                    items_page_header(2) +
                                    "\n"
                                    "** Group B\n"
                                    "NUT           5\n"
                                    "** Subtotal **\n"
                                    "              5\n"
                                    "*** Total ***\n"
                                    "             20\n"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace kova::test
