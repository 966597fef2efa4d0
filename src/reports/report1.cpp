// REPORT1: the shipping-log header report over LOGHEAD through "LOGHEAD.FRM".
#include "reports/log_report.h"
#include "reports/report_entries.h"

namespace kova::reports {

// Describes the header report as data and leaves the work to log_report. The cursor flags keep
// their defaults: off for the printer question, not switched off for printing.
void report1(Runtime& rt) {
  LogReportScreen sc;
  sc.procedure = "REPORT1";
  sc.table = "LOGHEAD";
  sc.intro = {"The Log Header Report derives its data from the", "database: LOGHEAD.DBF."};
  sc.select_label = "Select Index -> ";
  sc.index_row = 6;
  sc.date_row = 10;
  sc.dialog_row = 12;
  sc.title_row = 16;
  // Position gives the order number: choosing "Invoice Number", the third, prints by LOGINVC.
  sc.indexes = {{"Log Number", "LOGHEAD"},
                {"Customer Name", "LOGname"},
                {"Invoice Number", "LOGINVC"},
                {"Customer Number", "LOGcust"},
                {"Shipper", "LOGSHIP"}};
  sc.default_file = "LOGHEAD.TXT";
  sc.form = "LOGHEAD";
  log_report(rt, sc);
}

}  // namespace kova::reports
