#include "log/fopendb.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "services/runtime/runtime.h"
#include "services/value/error.h"
#include "shell/helpers.h"
#include "shell/use_net.h"

namespace kova::shiplog {

namespace {

enum class OnFailure {
  Quiet,     // the count-down box was the operator's notice
  Refuse,    // message, the log is not entered
  Continue,  // message, the log opens without the table
};

struct LogTable {
  int area;
  std::string_view dir_var;
  std::string_view table;
  std::array<std::string_view, 5> indexes;  // in order; empty names unused
  int attempts;
  OnFailure on_failure;
  std::string_view message;
};

// The search keys (F5 selects index 1, F6 index 2, ...) rely on these orders.
constexpr std::array<LogTable, 6> kLogTables = {{
    {kCustomerArea,
     "D_CUSLOC",
     "CUSTOMER",
     {"CUSTOMER", "CUSTNAME", "CUSTSHIP", "CUSTPHON", "CUSTZIP"},
     5,
     OnFailure::Quiet,
     ""},
    {kLogHeadArea,
     "D_DBLOC",
     "LOGHEAD",
     {"LOGHEAD", "LOGNAME", "LOGINVC", "LOGCUST", "LOGSHIP"},
     3,
     OnFailure::Refuse,
     "Cannot OPEN LOGHEAD.DBF!  Being Used Exclusively or Missing!"},
    {kLogDetArea,
     "D_DBLOC",
     "LOGDET",
     {"LOGDET", "LOGDITEM", "LOGDINVC", "LOGDCUST", ""},
     3,
     OnFailure::Refuse,
     "Cannot OPEN LOGDET.DBF!  Being Used Exclusively or Missing!"},
    {kInvArea, "D_INVLOC", "INV", {"INV", "DESC", "VENDOR", "VENDITEM", "INVTYPE"}, 5, OnFailure::Quiet, ""},
    {kPosShipperArea,
     "D_POSLOC",
     "SHIPPER",
     {"SHIPPER", "", "", "", ""},
     3,
     OnFailure::Continue,
     "Cannot OPEN SHIPPERS.DBF!  Being Used Exclusively! or Missing!"},
    {kShippersArea,
     "D_DBLOC",
     "SHIPPERS",
     {"SHIPPERS", "SHIPNM", "", "", ""},
     3,
     OnFailure::Refuse,
     "Cannot OPEN SHIPPERS.DBF!  Being Used Exclusively or Missing!"},
}};

// The index files beside the table, in order; the handler may ask for another try
// (say, after the operator rebuilt an index). False when it abandons them. An error
// names the index by its DOS name, as the operator knows it, not by the host path.
bool open_indexes(Runtime& rt, const std::string& dir, const LogTable& t) {
  std::vector<std::string> dos_names, paths;
  for (std::string_view name : t.indexes) {
    if (name.empty()) continue;
    dos_names.push_back(dir + std::string(name) + ".NTX");
    paths.push_back(rt.host_path(dos_names.back()));
  }
  for (;;) {
    try {
      rt.db.current().set_index(paths);
      return true;
    } catch (RuntimeError& e) {
      for (size_t i = 0; i < paths.size(); ++i)
        if (e.subject() == paths[i]) e.with_subject(dos_names[i]);
      if (rt.errors.raise(e).kind != ErrorOutcome::Retry) return false;
    }
  }
}

bool open_log_table(Runtime& rt, const LogTable& t) {
  rt.db.select(t.area);
  const std::string dir = rt.vars.text_of(t.dir_var);
  if (!shell::use_net(rt, dir + std::string(t.table), false, t.attempts)) return false;
  if (!open_indexes(rt, dir, t)) return false;
  table::Area& area = rt.db.current();
  area.go_top();
  area.set_order(1);
  return true;
}

bool table_exists(Runtime& rt, const LogTable& t) {
  const std::string name = rt.vars.text_of(t.dir_var) + std::string(t.table);
  return rt.files.file(name + ".DBF") || rt.files.file(name);
}

// Written without a pause by the log's rule, but what comes next (the main screen, or
// the log's own) would erase it at once. It is held for a moment when the log cannot
// open, or when another station holds the table; the optional point-of-sale table of
// a site that has none shows only until the log's screen comes.
void report_failure(Runtime& rt, const LogTable& t) {
  shell::ttone(rt, 2323, 3);
  rt.screen.clear_to_end_of_row(24, 0);
  rt.screen.say(24, 0, t.message);
  rt.os.terminal.present();
  if (t.on_failure == OnFailure::Refuse || table_exists(rt, t)) rt.keys.hold(Keyboard::kReadingSeconds);
}

}  // namespace

bool fopendb(Runtime& rt) {
  ProcFrame frame(rt, "FOPENDB");
  for (const LogTable& t : kLogTables) {
    if (open_log_table(rt, t)) continue;
    if (t.on_failure != OnFailure::Quiet) report_failure(rt, t);
    rt.db.select(t.area);
    rt.db.close_current();
    if (t.on_failure != OnFailure::Continue) return false;
  }
  return true;
}

}  // namespace kova::shiplog
