/*
 * Runs the set-up steps in one fixed order: settings first, since the later steps build their
 * paths from the D_ variables, then the tables, and the index groups only once those tables exist.
 */
#include "data/allhere.h"

#include "data/allhere_support.h"
#include "data/allhere_tables.h"
#include "data/shipped_forms.h"
#include "services/runtime/runtime.h"

namespace kova::data {

int allhere(Runtime& rt, const AllhereOptions& options) {
  ProcFrame frame(rt, "ALLHERE");
  if (options.setting_defaults) options.setting_defaults(rt);
  if (!rt.files.file("KOVALOG.CFG")) {
    // A first run: the main menu opens the configuration at once.
    rt.keys.keyboard("3");
    under_handler(rt, [&] { save_vars(rt, "KOVALOG.cfg", "D_*"); });
  }
  under_handler(rt, [&] { restore_vars(rt, "KOVALOG.cfg"); });
  // The copy's directory is looked up after the restore, so it follows a D_DBLOC that came from
  // the settings file.
  under_handler(rt, [&] { save_vars(rt, rt.vars.text_of("D_DBLOC") + "KOVALOG.cfg", "D_*"); });

  make_missing_tables(rt);
  make_printer_selection(rt);
  make_printer_drivers(rt);
  make_help_table(rt, options.shipped_dir);
  make_manual(rt, options.manual);
  const int rebuilt = rebuild_index_groups(rt, options.rebuild_all, options.open_table);
  make_start_batch(rt);
  make_missing_forms(rt, options.shipped_dir);
  rt.db.select(1);
  rt.db.close_current();
  return rebuilt;
}

}  // namespace kova::data
