// REPORT FORM: prints the current table through a report form, from the current
// record to the end in the controlling order, with a heading, FOR and WHILE
// conditions, to the console and, TO PRINT, the printer (or any other destination).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "services/report/form.h"
#include "services/report/report_sink.h"
#include "services/value/value.h"

namespace kova {
class Runtime;
}

namespace kova::report {

struct ReportRequest {
  std::string form_name;                  // DOS name; ".FRM" added when it has no extension
  std::optional<Value> heading;           // HEADING: shown on every page; none: no heading
  std::function<bool()> filter;           // FOR: records for which it is false are skipped
  std::function<bool()> while_condition;  // WHILE: the report ends where it turns false
  bool to_print = false;                  // TO PRINT: the printer stream, with form feeds
  bool plain = false;                     // PLAIN, NOEJECT, SUMMARY: added to the form's own
  bool no_eject = false;
  bool summary = false;
  ReportSink* destination = nullptr;  // null: rt.out's console and printer streams
};

// Reads the form file and prints the report. A form file that is missing, cannot be
// read or is not a valid form is an open error, a contents, group or subgroup text
// that does not parse an expression error (in .FRM), both through the program's
// handler; when the handler does not break, nothing is printed and false returned.
bool report_form(Runtime& rt, const ReportRequest& request);

// The same with a form already read. The expressions are parsed before anything is
// printed; false when one does not parse and the handler gives up.
bool print_report(Runtime& rt, const Form& form, const ReportRequest& request);

}  // namespace kova::report
