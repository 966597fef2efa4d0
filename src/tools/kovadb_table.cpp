// kovadb's table commands, on host paths, through the real I/O seam.
#include "kovadb_table.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "kovadb_common.h"
#include "kovadb_dump.h"
#include "kovadb_progress.h"
#include "services/expr/functions.h"
#include "services/files/clock.h"
#include "services/files/posix_io.h"
#include "services/table/dbf_field.h"
#include "services/table/index_check.h"
#include "services/table/ntx.h"
#include "services/table/table.h"
#include "services/table/workspace.h"
#include "services/value/error.h"
#include "services/value/error_system.h"
#include "services/value/text.h"
#include "services/vars/vars.h"

namespace kova::tools {
namespace {

using table::Table;

// What each command opens its files through. Commands declare it ahead of the tables and
// workspaces that are handed its io and clock, so that it is destroyed after them; keep that
// order.
struct Session {
  std::unique_ptr<io::FileIO> io = io::make_posix_io();
  SystemClock clock;
};

// A name given without an extension means the .DBF of that name.
std::string table_path(io::FileIO& io, const std::string& name) {
  io::FileInfo info;
  // The name as typed wins over one with an extension added: with both `cust` and `cust.DBF`
  // present, `cust` is taken.
  if (io.stat(name, info).ok()) return name;
  for (const char* ext : {".DBF", ".dbf"})
    if (io.stat(name + ext, info).ok()) return name + ext;
  // Nothing was found: the name goes back unchanged, so the open that follows fails under the name
  // the user typed.
  return name;
}

// Opens for the command; prints why not and returns null when it cannot.
std::unique_ptr<Table> open_table(Session& s, const std::string& name, bool exclusive, std::ostream& err) {
  table::OpenOptions o;
  o.mode = exclusive ? table::OpenMode::Exclusive : table::OpenMode::Shared;
  // A shared open is also read-only; only an exclusive one may write.
  o.read_only = !exclusive;
  std::unique_ptr<Table> t;
  std::string path = table_path(*s.io, name);
  try {
    // A table held elsewhere comes back as a status, other failures as a RuntimeError. Both become
    // a message and a null result, so callers test only the pointer.
    if (Table::open(*s.io, s.clock, path, o, t) == table::OpenStatus::InUse) {
      err << "kovadb: " << path << " is in use elsewhere" << (exclusive ? "" : " (held exclusively)") << "\n";
      return nullptr;
    }
  } catch (const RuntimeError& e) {
    err << "kovadb: " << explain(e) << "\n";
    return nullptr;
  }
  return t;
}

// An index named without an extension means the .NTX of that name.
std::string index_path(io::FileIO& io, const std::string& name) {
  io::FileInfo info;
  if (io.stat(name, info).ok()) return name;
  for (const char* ext : {".NTX", ".ntx"})
    if (io.stat(name + ext, info).ok()) return name + ext;
  return name;
}

std::string file_name(const std::string& path) {
  // `/data/cust.ntx` gives `cust.ntx`; a path with no slash is returned whole.
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int cmd_info(const Args& args, std::istream&, std::ostream& out, std::ostream& err) {
  if (args.empty()) return usage(err, "info TABLE [INDEX ...]");
  Session s;
  auto t = open_table(s, args[0], false, err);
  if (!t) return kFaults;
  const table::DbfHeader& h = t->header();
  char version[8];
  std::snprintf(version, sizeof version, "0x%02X", h.version);
  out << "version: " << version << "\n"
      << "fields: " << h.fields.size() << "\n"
      << "records: " << t->record_count() << "\n"
      << "header length: " << h.header_len << "\n"
      << "record length: " << h.record_len << "\n";
  for (const table::FieldDesc& f : h.fields) out << f.name << " " << f.type << " " << f.len << " " << f.dec << "\n";
  // An index that cannot be opened sets the exit code but does not end the loop, so the keys of
  // the others are still printed.
  int code = 0;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string path = index_path(*s.io, args[i]);
    table::NtxOptions o;
    // Opened as the table is, shared and read-only, since only the key is wanted.
    o.shared = true;
    o.read_only = true;
    o.clock = &s.clock;
    try {
      const std::string key = table::NtxFile::open(*s.io, path, o)->key_text();
      out << file_name(path) << ": " << key << "\n";
    } catch (const RuntimeError& e) {
      err << "kovadb: " << explain(e) << "\n";
      code = kFaults;
    }
  }
  return code;
}

int cmd_dump(const Args& args, std::istream&, std::ostream& out, std::ostream& err) {
  bool sdf = false;
  std::string name;
  for (const std::string& a : args) {
    // The flag may stand before or after the table. Any other word is taken as the table's name,
    // and a second such word is a usage error.
    if (a == "--sdf")
      sdf = true;
    else if (name.empty())
      name = a;
    else
      return usage(err, "dump TABLE [--sdf]");
  }
  if (name.empty()) return usage(err, "dump TABLE [--sdf]");
  Session s;
  auto t = open_table(s, name, false, err);
  if (!t) return kFaults;
  widen_output_pipe(out);
  write_dump(*t, sdf, out);
  return 0;
}

// NAME,TYPE,LEN[,DEC] per line; blank lines and lines starting with # are skipped.
bool parse_structure(std::istream& in, std::vector<FieldSpec>& out, std::ostream& err) {
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // Counted before any line is skipped, so the number in a message is the line's place in the
    // input, blanks and comments included.
    ++n;
    // getline leaves the CR of a CR LF ending on the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (text::trim(line).empty() || text::trim(line)[0] == '#') continue;
    std::vector<std::string> parts;
    std::stringstream ss(line);
    // An empty part between commas is kept, but a comma at the very end adds none: `NAME,C,10,`
    // gives three parts and is accepted.
    for (std::string p; std::getline(ss, p, ',');) parts.emplace_back(text::trim(p));
    auto number = [](const std::string& s, int& v) {
      // Digits only and at most five of them, so the value is at most 99999 and stoi can neither
      // throw nor overflow. A sign or an empty part is refused.
      if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
      v = std::stoi(s);
      return true;
    };
    FieldSpec f;
    // The count is tested first, as the later tests index parts[1] and parts[2]; keep this order.
    // DEC may be left out, and f.dec then keeps its default.
    if (parts.size() < 3 || parts.size() > 4 || parts[1].size() != 1 || !number(parts[2], f.len) ||
        (parts.size() == 4 && !number(parts[3], f.dec))) {
      err << "kovadb: structure line " << n << ": expected NAME,TYPE,LEN,DEC, got \"" << line << "\"\n";
      return false;
    }
    // The name and type letter are taken as written, in either case; the length and the letter's
    // meaning are not judged here.
    f.name = parts[0];
    f.type = parts[1][0];
    // Fields read before a faulty line stay in `out`, so a caller must not use it after a false
    // result.
    out.push_back(std::move(f));
  }
  return true;
}

int cmd_create(const Args& args, std::istream& in, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) return usage(err, "create TABLE STRUCTURE|-");
  Session s;
  std::vector<FieldSpec> fields;
  if (args[1] == "-") {
    if (!parse_structure(in, fields, err)) return kFaults;
  } else {
    io::FileInfo structure;
    // A directory can open as a stream and fail only on the first read, which parse_structure
    // would take for an empty structure.
    if (s.io->stat(args[1], structure).ok() && structure.is_dir) {
      err << "kovadb: the structure file " << args[1] << " is a directory\n";
      return kFaults;
    }
    std::ifstream file(args[1]);
    if (!file) {
      err << "kovadb: cannot read the structure file " << args[1] << "\n";
      return kFaults;
    }
    if (!parse_structure(file, fields, err)) return kFaults;
  }
  io::FileInfo info;
  // Tested before anything is created, so an existing table is left as it is. The name is used
  // exactly as given: no extension is tried or added, unlike in the commands that open a table.
  if (s.io->stat(args[0], info).ok()) {
    err << "kovadb: " << args[0] << " exists already; remove it first to create it anew\n";
    return kFaults;
  }
  // The memo file of the new table would replace one of that name, texts and all.
  const bool memo =
      std::any_of(fields.begin(), fields.end(), [](const auto& f) { return f.type == 'M' || f.type == 'm'; });
  const std::string memo_path = Table::memo_path_for(args[0]);
  if (memo && s.io->stat(memo_path, info).ok()) {
    err << "kovadb: " << memo_path << " exists already; remove it first to create " << args[0] << " anew\n";
    return kFaults;
  }
  Table::create(*s.io, s.clock, args[0], fields);
  out << "created " << args[0] << " with " << fields.size() << " fields\n";
  return 0;
}

// The table's own faults, then each index's against a rebuild from the table.
int cmd_check(const Args& args, std::istream&, std::ostream& out, std::ostream& err) {
  if (args.empty()) return usage(err, "check TABLE [INDEX ...]");
  Session s;
  std::vector<std::string> faults;
  std::string path;
  {
    // The open's message goes to `out`, where this command also writes its faults.
    auto t = open_table(s, args[0], false, out);
    if (!t) return kFaults;
    // Copied because the table is closed at the end of this block, before the workspace below
    // opens the same file again.
    path = t->path();
    ProgressLine progress(err, progress_wanted(err), "checking " + path, "records");
    t->set_progress([&](uint64_t done, uint64_t total) { progress.update(done, total); });
    try {
      faults = t->check();
      // Erases the progress line before any result is printed.
      progress.finish();
    } catch (const RuntimeError& e) {
      out << explain(e) << "\n";
      return kFaults;
    }
  }
  if (args.size() > 1) {
    // The keys are evaluated as a work area evaluates them, over the table's fields.
    Vars vars;
    Functions funcs;
    ErrorSystem errors;
    table::Workspace ws(*s.io, s.clock);
    // Both calls come before the table is opened, so that the expression services are in place
    // when index keys are evaluated. The workspace is declared after the objects it is given and
    // so is destroyed before them.
    ws.use_expressions(vars, funcs, errors);
    table::register_table_functions(funcs, ws);
    try {
      table::UseOptions reading;
      reading.read_only = true;
      // This is a second open, so another program may have taken the table since the first one was
      // closed.
      if (!ws.use(path, reading)) {
        out << "kovadb: " << path << " is in use elsewhere (held exclusively)\n";
        return kFaults;
      }
      for (size_t i = 1; i < args.size(); ++i)
        for (std::string& f : table::check_index(ws, ws.selected(), index_path(*s.io, args[i])))
          faults.push_back(std::move(f));
    } catch (const RuntimeError& e) {
      // Added to the faults already found, which are still printed, but it ends the loop: indexes
      // named after this one are not checked.
      faults.push_back(explain(e));
    }
  }
  if (faults.empty()) {
    out << "ok\n";
    return 0;
  }
  for (const std::string& f : faults) out << f << "\n";
  return kFaults;
}

// pack|zap TABLE [INDEX ...]: the indexes named are rebuilt with the table; the other
// indexes of the table beside it are named, as their record numbers no longer hold.
int rebuild_table(const Args& args, bool zap, std::ostream& out, std::ostream& err) {
  if (args.empty()) return usage(err, zap ? "zap TABLE [INDEX ...]" : "pack TABLE [INDEX ...]");
  Session s;
  Vars vars;
  Functions funcs;
  ErrorSystem errors;
  table::Workspace ws(*s.io, s.clock);
  ws.use_expressions(vars, funcs, errors);
  table::register_table_functions(funcs, ws);
  table::UseOptions o;
  // Record numbers change and the files are rewritten, so no other program may have the table open
  // meanwhile.
  o.exclusive = true;
  std::vector<std::string> rebuilt;
  // Opened along with the table, so that pack or zap finds them in the area and rebuilds them too.
  for (size_t i = 1; i < args.size(); ++i) o.indexes.push_back(index_path(*s.io, args[i]));
  const std::string path = table_path(*s.io, args[0]);
  if (!ws.use(path, o)) {
    err << "kovadb: " << path << " is in use elsewhere\n";
    return kFaults;
  }
  table::Area& a = ws.current();
  // Read before the work, as the count of removed records comes from it: 100 before and 90 after a
  // pack reports 90 kept, 10 removed.
  const uint32_t before = a.lastrec();
  // For a zap the line is made as not shown, so the callback below writes nothing.
  ProgressLine progress(err, progress_wanted(err) && !zap, "packing " + path, "records");
  a.table().set_progress([&](uint64_t done, uint64_t total) { progress.update(done, total); });
  if (zap)
    a.zap();
  else
    a.pack();
  progress.finish();
  const uint32_t after = a.lastrec();
  if (zap)
    out << "zapped " << path << ": " << before << " records removed\n";
  else
    out << "packed " << path << ": " << after << " records kept, " << (before - after) << " removed\n";
  // Indexes are numbered from 1 in an area.
  for (int n = 1; n <= a.index_count(); ++n) {
    out << "rebuilt " << a.index_file(n)->path() << " on " << a.index_key(n) << "\n";
    std::string real;
    // Kept as real paths so that one file spelled two ways, such as `./cust.ntx` and
    // `/data/cust.ntx`, compares equal below. When a path cannot be resolved, its own spelling
    // stands in.
    rebuilt.push_back(s.io->real_path(a.index_file(n)->path(), real).ok() ? real : a.index_file(n)->path());
  }
  for (const std::string& ix : table::indexes_beside(ws, ws.selected())) {
    std::string real;
    if (std::find(rebuilt.begin(), rebuilt.end(), s.io->real_path(ix, real).ok() ? real : ix) != rebuilt.end())
      continue;
    // Only a warning: the table itself was rebuilt, so the command still returns 0.
    err << "kovadb: " << ix << " was not rebuilt: it lists records where they were before the "
        << (zap ? "zap" : "pack") << "; rebuild it (name it after the table to " << (zap ? "zap" : "pack")
        << " it too)\n";
  }
  return 0;
}

int cmd_pack(const Args& args, std::istream&, std::ostream& out, std::ostream& err) {
  return rebuild_table(args, false, out, err);
}

int cmd_zap(const Args& args, std::istream&, std::ostream& out, std::ostream& err) {
  return rebuild_table(args, true, out, err);
}

}  // namespace

const std::vector<TableCommand>& table_commands() {
  // Built on the first call and shared by later ones. The synopsis of each entry is written again
  // in that command's usage call, so change the two together.
  static const std::vector<TableCommand> commands = {
      {"info", "info TABLE [INDEX ...]", cmd_info},       {"dump", "dump TABLE [--sdf]", cmd_dump},
      {"create", "create TABLE STRUCTURE|-", cmd_create}, {"check", "check TABLE [INDEX ...]", cmd_check},
      {"pack", "pack TABLE [INDEX ...]", cmd_pack},       {"zap", "zap TABLE [INDEX ...]", cmd_zap},
  };
  return commands;
}

}  // namespace kova::tools
