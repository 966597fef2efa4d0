// The header totals after each line action of the detail browse: each action's own
// arithmetic on what the header holds, never a sum over the lines.
#include <functional>
#include <ostream>
#include <string>

#include "flogdet_fixture.h"

namespace kova::test {
namespace {

struct TotalsCase {
  const char* name;  // the test's name
  const char* action;
  double start_subtotal;  // what the header of log 1001 holds before
  std::function<void(Session&)> script;
  Totals want;  // log 1001 afterwards
};
void PrintTo(const TotalsCase& c, std::ostream* os) { *os << c.action; }

// Log 1001: WIDGET 3 x 10.00 taxable, NUT 4 x 2.50 untaxed, taxed at 0.06, with
// weight 12 in its header. The subtotal 999.99 stands for one typed on the header's
// form, which no sum of its lines gives.
const TotalsCase kTotalsCases[] = {
    {"InventoryAddsUnitWeightOnce",
     "F3 with two units at unit weight 1.5 adds the unit weight once",
     40.00,
     [](Session& s) {
       s.keys({kF3, kF3, kEnter});
       s.keys("2");
       s.keys({kEnter, kEsc, kEsc, kEsc});
     },
     {64.00, 3.24, 13.5}},
    {"InventoryAddsToHandSetSubtotal",
     "F3 adds to a subtotal typed by hand",
     999.99,
     [](Session& s) {
       s.keys({kF3, kF3, kEnter});
       s.keys("2");
       s.keys({kEnter, kEsc, kEsc, kEsc});
     },
     {1023.99, 3.24, 13.5}},
    {"CtrlUTakesAmountNotWeight",
     "Ctrl-U on an untaxed line takes its amount, not its weight",
     40.00,
     [](Session& s) {
       s.keys({kF3, kDown, kCtrlU, kEsc, kEsc});
     },
     {30.00, 1.80, 12.0}},
    {"CtrlUTakesFromHandSetSubtotal",
     "Ctrl-U takes its amount off a subtotal typed by hand",
     999.99,
     [](Session& s) {
       s.keys({kF3, kCtrlU, kEsc, kEsc});
     },
     {969.99, 0.00, 12.0}},
    {"NonInventoryLineLeavesTotals",
     "a non-inventory line leaves the totals",
     999.99,
     [](Session& s) {
       // The form's fields: LOG, ITEM, DESC, QTY, DESC2, PRICE, COST, WEIGHT.
       s.keys({kF3, kCtrlN, kDown, kDown, kDown});
       s.keys("4");
       s.keys({kDown, kDown});
       s.keys("12.5");
       s.keys({kDown, kDown});
       s.keys("0.5");
       s.keys({kPgDn, kEsc, kEsc});
     },
     {999.99, 1.80, 12.0}},
    {"FormEditLeavesTotals",
     "a quantity and price changed on the form leave the totals",
     999.99,
     [](Session& s) {
       s.keys({kF3, kF2, kDown, kDown, kDown});
       s.keys("5");
       s.keys({kDown, kDown});
       s.keys("11");
       s.keys({kPgDn, kEsc, kEsc});
     },
     {999.99, 1.80, 12.0}},
};

class LineActionTotals : public DetailBrowse, public ::testing::WithParamInterface<TotalsCase> {};

TEST_P(LineActionTotals, ChangeTheHeaderTotalsByTheActionsOwnArithmetic) {
  const TotalsCase& c = GetParam();
  SCOPED_TRACE(c.action);
  make(data::loghead(), {header("1001", 1, 501, 0.06, {c.start_subtotal, 1.80, 12.0}),
                         header("1002", 2, 502, 0.05, {14.00, 0.70, 0.5})});
  c.script(s);
  ASSERT_TRUE(run_log()) << s.dump();
  expect_totals("1001", c.want);
  // The neighbouring log is not touched.
  expect_totals("1002", {14.00, 0.70, 0.5});
}

INSTANTIATE_TEST_SUITE_P(DetailBrowse, LineActionTotals, ::testing::ValuesIn(kTotalsCases),
                         [](const ::testing::TestParamInfo<TotalsCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

}  // namespace
}  // namespace kova::test
