// Opening the help table in one of its two places, the prompt's record, and the save.
#include "help/help_table.h"

#include "data/cindex.h"
#include "services/runtime/runtime.h"
#include "services/value/error.h"
#include "shell/helpers.h"
#include "shell/use_net.h"

namespace kova::help {
namespace {

constexpr int kOpenAttempts = 5;
constexpr int kAppendAttempts = 5;
constexpr int64_t kAppendWaitMs = 1000;
constexpr int64_t kLockWaitMs = 100;

constexpr std::string_view kKovaDir = "\\KOVA\\";

void lock_retrying(Runtime& rt, table::Area& area) {
  while (!area.lock()) rt.os.clock.sleep_ms(kLockWaitMs);
}

// Unlocked whatever happens to the change, so no station is kept waiting on us.
struct Unlock {
  table::Area& area;
  ~Unlock() { area.unlock(); }
};

// Opens the index of the table in `dir`; a missing one is built first, a damaged one
// built again.
void open_index(Runtime& rt, const std::string& dir) {
  const std::string index = dir + "KOVAHELP.NTX";
  if (!rt.files.file(index)) data::cindex(rt, dir + "KOVAHELP", index, kHelpKey);
  table::Area& area = rt.db.current();
  try {
    area.set_index({rt.host_path(index)});
  } catch (const RuntimeError& e) {
    if (e.kind() != ErrorKind::IndexCorrupted) throw;
    area.set_index({});
    data::cindex(rt, dir + "KOVAHELP", index, kHelpKey);
    area.set_index({rt.host_path(index)});
  }
  area.set_order(1);
}

}  // namespace

std::string help_seek_key(std::string_view module, std::string_view callprg, std::string_view helpvar) {
  return shell::pad(module, 10) + shell::pad(callprg, 10) + shell::pad(helpvar, 10);
}

bool help_table_exists(Runtime& rt) {
  return rt.files.file(std::string(kKovaDir) + "KOVAHELP.DBF") || rt.files.file("KOVAHELP.DBF");
}

bool open_help_table(Runtime& rt) {
  rt.db.select(kHelpArea);
  for (const std::string& dir : {std::string(kKovaDir), std::string()}) {
    if (!shell::use_net(rt, dir + "KOVAHELP", false, kOpenAttempts)) continue;
    open_index(rt, dir);
    return true;
  }
  rt.db.close_current();
  return false;
}

bool find_or_add_help(Runtime& rt, std::string_view module, std::string_view callprg, std::string_view helpvar) {
  table::Area& area = rt.db.area(kHelpArea);
  if (area.seek(Value::chr(help_seek_key(module, callprg, helpvar)))) return true;
  // APPEND BLANK fails while another station holds the whole table for its own
  // append; the record in hand must then not be stamped over.
  bool appended = area.append_blank();
  for (int tries = 1; !appended && tries < kAppendAttempts; ++tries) {
    rt.os.clock.sleep_ms(kAppendWaitMs);
    appended = area.append_blank();
  }
  if (!appended) return false;
  lock_retrying(rt, area);
  {
    Unlock unlock{area};
    area.replace({{"MODULE", Value::chr(std::string(module))},
                  {"CALLPRG", Value::chr(std::string(callprg))},
                  {"HELPVAR", Value::chr(std::string(helpvar))}});
  }
  area.commit();
  return true;
}

std::string help_text(Runtime& rt) {
  table::Area& area = rt.db.area(kHelpArea);
  const FieldRef field = rt.db.find_field(kHelpArea, "HELP_NOTE");
  if (!area.used() || area.eof() || !field.valid()) return {};
  const Value note = rt.db.field_value(field);
  return note.is_text() ? note.text() : std::string();
}

namespace {

// While the sign-in runs, THEUSER holds what is being typed there (a password, when
// there is a user table) and nobody is signed in yet.
bool signing_in(const Runtime& rt) {
  for (size_t n = 0; n < rt.procs.depth(); ++n)
    if (rt.procs.outer(n) == "GETPASS") return true;
  return false;
}

}  // namespace

void save_help_text(Runtime& rt, const std::string& text) {
  table::Area& area = rt.db.area(kHelpArea);
  const std::string user = signing_in(rt) ? std::string() : rt.vars.text_of("THEUSER");
  lock_retrying(rt, area);
  {
    Unlock unlock{area};
    area.replace({{"HELP_NOTE", Value::chr(text)}, {"LASTDATE", rt.eval("DATE()")}, {"LASTUSER", Value::chr(user)}});
  }
  rt.db.commit_all();
}

}  // namespace kova::help
