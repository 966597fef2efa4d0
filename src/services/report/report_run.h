// The report generator's run over a read form with its expressions parsed: page
// starts and headers, group headings, detail lines, totals and page breaks.
#pragma once

#include <string>
#include <vector>

#include "services/expr/expression.h"
#include "services/report/form.h"
#include "services/report/report_form.h"
#include "services/report/report_sink.h"

namespace kova::report {

struct CompiledForm {
  std::vector<Expression> contents;
  Expression group, subgroup;
  bool has_group = false, has_subgroup = false;
};

// Prints the report from the current record of the current work area.
void run_report(Runtime& rt, const Form& form, const CompiledForm& compiled, const ReportRequest& request,
                ReportSink& sink);

}  // namespace kova::report
