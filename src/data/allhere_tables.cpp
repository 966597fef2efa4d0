/*
 * Creates the tables, printer files, manual and batch file that a station still lacks. Tables take
 * one path: make_table writes the layout as records of a structure work table, creates the real
 * table from it, then reopens that exclusively to append the samples. Whether a file exists is
 * what tells a later start that a step is done, so write order matters where several files belong
 * together. Work area 1 serves for each table and is closed afterwards, and most failures pass
 * through under_handler, which may rerun a whole step.
 */
#include "data/allhere_tables.h"

#include <cerrno>
#include <cstdio>

#include "data/allhere_support.h"
#include "data/sample.h"
#include "services/runtime/runtime.h"
#include "services/table/structure.h"
#include "services/value/error.h"
#include "services/value/text.h"

namespace kova::data {
namespace {

// KOVALOG_ENV is what the start-up reads for its file-handle and memory limits.
constexpr std::string_view kStartBatch = "SET KOVALOG_ENV=F55;E0\r\nKOVALOG %1 %2 %3 %4\r\n";

// Cuts at the first dot, so "LOGHEAD.DBF" gives "LOGHEAD". Without a dot, find returns npos and
// substr keeps the whole name.
std::string short_name(std::string_view file) { return std::string(file.substr(0, file.find('.'))); }

std::string time_now(Runtime& rt) {
  const LocalTime t = rt.os.clock.now();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

void fill_structure_table(Runtime& rt, const TableLayout& layout) {
  for (const FieldSpec& f : layout.fields) {
    table::Area& area = rt.db.current();
    if (!area.append_blank()) throw RuntimeError(ErrorKind::OpenError, "APPEND BLANK");
    area.replace("FIELD_NAME", Value::chr(f.name));
    area.replace("FIELD_TYPE", Value::chr(std::string(1, f.type)));
    area.replace("FIELD_LEN", Value::num(f.len));
    // Other fields leave FIELD_DEC as the blank that append_blank put there.
    if (f.type == 'N' && f.dec > 0) area.replace("FIELD_DEC", Value::num(f.dec));
  }
}

// Two stations on a first run at the same moment make the same tables: the one that
// holds a table's work table makes it; the other waits for that a few seconds at most
// and leaves the table to it once it is there.
constexpr int kWorkTableAttempts = 20;
// Twenty attempts have nineteen pauses between them, so the waiting ends after about 4.75 seconds.
constexpr int64_t kWorkTablePauseMs = 250;

// True when this station made the table; false when another station made it meanwhile.
bool create_through_structure_table(Runtime& rt, const TableLayout& layout, const std::string& dos_name) {
  // This name serves as the lock between stations, so it must come out the same on each of them;
  // it is taken from the layout and carries no directory.
  const std::string work = short_name(layout.file) + ".$$$";
  const std::string work_host = rt.host_path(work);
  rt.db.select(1);
  rt.db.close_current();
  for (int attempt = 1;; ++attempt) {
    try {
      // A false return is thrown as EACCES so that it meets the same test below as an open refused
      // by the system: both are waited out, while other errors leave at once.
      if (!table::create_structure_table(rt.db, work_host, true))
        throw RuntimeError(ErrorKind::OpenError, "CREATE").with_subject(work).with_os_error(EACCES);
      break;
    } catch (const RuntimeError& e) {
      // A work table in use is another station's: it is never erased from here.
      rt.db.close_current();
      const bool held_elsewhere = e.os_error() == EACCES || e.os_error() == EAGAIN;
      if (!held_elsewhere || attempt == kWorkTableAttempts) throw;
      rt.os.clock.sleep_ms(kWorkTablePauseMs);
      // Looked at after the pause and before the next attempt, so the wait ends as soon as the
      // other station's table is there.
      if (rt.files.file(dos_name)) return false;
    }
  }
  // Runs on return and on exception alike, and closes the area before erasing because the work
  // table may still be open in it. It must stay below the loop: only there is the work table known
  // to be this station's own.
  struct EraseWork {
    Runtime& rt;
    const std::string& work;
    ~EraseWork() {
      rt.db.select(1);
      rt.db.close_current();
      rt.files.erase(work);
    }
  } erase_work{rt, work};
  // Made by a station whose work table was gone by the time this one made its own.
  if (rt.files.file(dos_name)) return false;
  fill_structure_table(rt, layout);
  // create_from is given the work table by its path, so the area lets go of the filled table
  // first.
  rt.db.close_current();
  table::create_from(rt.db, rt.host_path(dos_name), work_host);
  return true;
}

void append_samples(Runtime& rt, const TableLayout& layout, const std::string& dos_name) {
  table::UseOptions exclusive;
  exclusive.exclusive = true;
  if (!rt.db.use(rt.host_path(dos_name), exclusive))
    throw RuntimeError(ErrorKind::OpenError, "USE").with_subject(dos_name);
  // The date and time are read once, before the loop, so all the samples of a table are built from
  // the same moment.
  for (const SampleRecord& record : sample_records(layout, today(rt), time_now(rt))) {
    table::Area& area = rt.db.current();
    if (!area.append_blank()) throw RuntimeError(ErrorKind::OpenError, "APPEND BLANK").with_subject(dos_name);
    for (const auto& [field, value] : record) area.replace(field, value);
  }
  rt.db.close_current();
}

}  // namespace

std::string kova_menu_dir(Runtime& rt) { return rt.files.file("\\KOVA\\MENU.BAT") ? "\\KOVA\\" : ""; }

std::string_view start_batch_text() { return kStartBatch; }

void make_table(Runtime& rt, const TableLayout& layout, const std::string& dos_name) {
  rt.vars.set("XTEMP", Value::chr(dos_name));
  bool created = false;
  bool made_elsewhere = false;
  under_handler(rt, [&] {
    // The two flags live outside the lambda because a retry reruns all of it. Once the table is
    // created, a failure while appending does not send the rerun through the creation again. When
    // another station made the table, made_elsewhere keeps this one from adding a second set of
    // samples.
    if (!created && !made_elsewhere) made_elsewhere = !create_through_structure_table(rt, layout, dos_name);
    created = true;
    if (!made_elsewhere) append_samples(rt, layout, dos_name);
  });
  // A step the handler gave up may have left the table open, so the area is closed here as well.
  rt.db.select(1);
  rt.db.close_current();
}

void make_missing_tables(Runtime& rt) {
  struct Missing {
    const TableLayout& layout;
    std::string dos_name;
    std::string_view message;
  };
  const std::string dbloc = rt.vars.text_of("D_DBLOC");
  const Missing tables[] = {
      {customer(), text::alltrim(rt.vars.text_of("D_CUSLOC")) + "CUSTOMER.DBF", "Making the CUSTOMER.DBF"},
      {inv(), text::alltrim(rt.vars.text_of("D_INVLOC")) + "INV.DBF", "Making the INVENTORY.DBF"},
      {loghead(), dbloc + "LOGHEAD.dbf", "Making LOGHEAD.DBF"},
      {logdet(), dbloc + "LOGDET.dbf", "Making the LOGDET.DBF"},
      {shippers(), dbloc + "shipperS.dbf", "Making the SHIPPERS DATABASE (SHIPPERS.DBF)"},
  };
  for (const Missing& t : tables) {
    // Set for tables that exist too, so after the loop XTEMP holds the shippers path whether or
    // not anything was made.
    rt.vars.set("XTEMP", Value::chr(t.dos_name));
    if (rt.files.file(t.dos_name)) continue;
    show_message(rt, t.message);
    make_table(rt, t.layout, t.dos_name);
  }
}

void make_printer_selection(Runtime& rt) {
  if (rt.files.file("PDRIVER.CFG") || rt.files.file("\\KOVA\\PDRIVER.CFG")) return;
  rt.vars.set("PD_NAME", Value::chr("NO Printer Selected"));
  // The save below takes whatever matches PD_*, so the sixteen entries must exist, even if empty,
  // to get into the file.
  for (int i = 1; i <= 16; ++i) rt.vars.set("PD_" + std::to_string(i), Value::chr(""));
  const std::string file = kova_menu_dir(rt) + "PDRIVER.CFG";
  under_handler(rt, [&] { save_vars(rt, file, "PD_*"); });
}

void make_printer_drivers(Runtime& rt) {
  if (rt.files.file("PDRIVER.DBF") || rt.files.file("\\KOVA\\PDRIVER.DBF")) return;
  show_message(rt, "Making the PDRIVER.DBF");
  make_table(rt, pdriver(), kova_menu_dir(rt) + "PDRIVER.DBF");
}

void make_help_table(Runtime& rt, const std::string& shipped_dir) {
  if (rt.files.file("KOVAHELP.DBF") || rt.files.file("\\KOVA\\KOVAHELP.DBF")) return;
  show_message(rt, "Making the KOVAHELP.DBF");
  const std::string table = shipped_file(rt, shipped_dir, "KOVAHELP.DBF");
  const std::string memo = shipped_file(rt, shipped_dir, "KOVAHELP.DBT");
  const std::string index = shipped_file(rt, shipped_dir, std::string(kovahelp().indexes[0].file));
  // The shipped files are used only as a full set. If one is absent, empty or too large to be
  // read, all three are passed over and the table is built from the layout, so its index and memo
  // never come from a different source than its records.
  if (!table.empty() && !memo.empty() && !index.empty()) {
    under_handler(rt, [&] {
      // The index first, the table last: a table without its index is made anew on
      // the next start, one with it is whole.
      for (auto [name, bytes] :
           {std::pair{std::string(kovahelp().indexes[0].file), &index}, std::pair{std::string("KOVAHELP.DBT"), &memo},
            std::pair{std::string("KOVAHELP.DBF"), &table}})
        if (!rt.files.memowrit(name, *bytes)) throw RuntimeError(ErrorKind::OpenError, "FCREATE").with_subject(name);
    });
    return;
  }
  make_table(rt, kovahelp(), "KOVAHELP.DBF");
  // make_table has closed the area, so the table is opened again for the index. Opening and
  // indexing form one step: a retry repeats both.
  under_handler(rt, [&] {
    table::UseOptions exclusive;
    exclusive.exclusive = true;
    rt.db.select(1);
    if (!rt.db.use(rt.host_path("KOVAHELP.DBF"), exclusive))
      throw RuntimeError(ErrorKind::OpenError, "USE").with_subject("KOVAHELP.DBF");
    const IndexSpec& spec = kovahelp().indexes[0];
    rt.db.current().index_on(spec.key, rt.host_path(std::string(spec.file)), false);
  });
  rt.db.select(1);
  rt.db.close_current();
}

void make_manual(Runtime& rt, std::string_view text) {
  const std::string module = text::alltrim(rt.vars.text_of("D_MODULE"));
  const std::string name = module + ".DOC";
  // The check on the module name keeps an unset D_MODULE from producing a file called just ".DOC".
  if (text.empty() || module.empty() || rt.files.file(name)) return;
  under_handler(rt, [&] {
    if (!rt.files.memowrit(name, text)) throw RuntimeError(ErrorKind::OpenError, "FCREATE").with_subject(name);
  });
}

void make_start_batch(Runtime& rt) {
  if (rt.files.file("KOVAL.BAT")) return;
  under_handler(rt, [&] {
    if (!rt.files.memowrit("KOVAL.BAT", kStartBatch))
      throw RuntimeError(ErrorKind::OpenError, "FCREATE").with_subject("KOVAL.BAT");
  });
}

}  // namespace kova::data
