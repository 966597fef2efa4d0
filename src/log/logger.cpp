/*
 * Opens the log's tables, paints the header panel and runs a browse over the headers, closing the
 * tables when it ends. The browse calls the key handler with a mode and a column and goes by the
 * code it returns. The steps of logger_with keep their order because later ones read the area that
 * earlier ones leave current.
 */
#include "log/logger.h"

#include <string>
#include <vector>

#include "log/flog.h"
#include "log/fopendb.h"
#include "log/panels.h"
#include "services/forms/dbedit.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "shell/helpers.h"

namespace kova::shiplog {

namespace {

std::vector<std::string> field_names(const table::Area& area) {
  std::vector<std::string> names;
  // Fields are numbered from 1, so the last index equals fcount().
  for (int i = 1; i <= area.fcount(); ++i) names.push_back(area.field_name(i));
  return names;
}

// Moving in the log positions the customer table on the header's customer number.
void relate_headers_to_customers(Runtime& rt) {
  rt.db.select(kLogHeadArea);
  table::Area& headers = rt.db.current();
  headers.clear_relations();
  headers.set_relation("customer", "A");
}

}  // namespace

int log_idle_keys(Runtime& rt, int mode, int column) {
  ProcFrame frame(rt, "FLOG");
  if (mode >= dbedit_mode::kIdle && mode <= dbedit_mode::kEmpty) {
    rt.screen.set_cursor(false);
    f_sholog(rt);
    shell::statline2(rt);
    return dbedit_result::kContinue;
  }
  // LASTKEY counts only in exception mode, so an Esc left over from an earlier read cannot end the
  // browse during an idle call.
  if (mode == dbedit_mode::kException && rt.keys.lastkey() == key::kEsc) return dbedit_result::kQuit;
  return dbedit_result::kContinue;
}

void logger(Runtime& rt) { logger_with(rt, flog); }

void logger_with(Runtime& rt, const LogKeyHandler& flog) {
  ProcFrame frame(rt, "LOGGER");
  // The tables opened before the one that failed would otherwise stay held by this
  // station after it left the log.
  if (!fopendb(rt)) {
    rt.db.close_all();
    return;
  }
  f_sholog(rt, true);
  relate_headers_to_customers(rt);
  // Every LOGHEAD field becomes a column: relate_headers_to_customers has left area 2 selected.
  const std::vector<std::string> names = field_names(rt.db.current());
  shell::use_colour(rt, "WHITE");
  shell::statline2(rt);

  DbeditStyle style;
  style.heading_sep = std::string(kLogHeadingSep);
  style.column_sep = std::string(kLogColumnSep);
  rt.dbedit(
      kLogBrowseTop, kLogBrowseLeft, kLogBrowseBottom, kLogBrowseRight, names,
      [&rt, &flog](int mode, int column) { return flog(rt, mode, column); }, style);
  rt.db.close_all();
}

}  // namespace kova::shiplog
