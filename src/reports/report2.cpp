// REPORT2: the shipping-log detail report over LOGDET through "LOGDET.FRM".
#include "reports/log_report.h"
#include "reports/report_entries.h"

namespace kova::reports {

// Holds only data: it fills a LogReportScreen and hands it to log_report, so new wording, rows or
// index choices for this report are changes to these fields alone.
void report2(Runtime& rt) {
  LogReportScreen sc;
  sc.procedure = "REPORT2";
  sc.table = "LOGDET";
  sc.intro = {"The Log Detail Reports derive their data from", "the databases: LOGHEAD.DBF, LOGDET.DBF, and",
              "INV.DBF."};
  sc.select_label = "Select Index ->";
  sc.index_row = 7;
  sc.date_row = 9;
  sc.dialog_row = 11;
  sc.title_row = 15;
  // Each pair ties a choice's wording to one index name, "Item" to LOGDITEM for instance, so edit
  // both together.
  sc.indexes = {
      {"Log Number", "LOGDET"}, {"Item", "LOGDITEM"}, {"Invoice Number", "LOGDINVC"}, {"Customer Number", "LOGDCUST"}};
  sc.default_file = "LOGDET.TXT";
  sc.form = "LOGDET";
  sc.cursor_off_for_printer_question = false;
  sc.cursor_off_while_printing = true;
  log_report(rt, sc);
}

}  // namespace kova::reports
