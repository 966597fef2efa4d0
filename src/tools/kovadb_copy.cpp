// kovadb's work-area commands: append (APPEND FROM a table or a text file), index
// (INDEX ON) and seek (SEEK in an index file), on host paths through the real seam.
#include <unistd.h>

#include <iostream>
#include <memory>

#include "kovadb_commands.h"
#include "kovadb_common.h"
#include "kovadb_progress.h"
#include "kovadb_station.h"
#include "services/expr/functions.h"
#include "services/files/clock.h"
#include "services/files/posix_io.h"
#include "services/table/copy_append.h"
#include "services/table/workspace.h"
#include "services/value/date.h"
#include "services/value/error.h"
#include "services/value/error_system.h"
#include "services/value/number.h"
#include "services/value/text.h"
#include "services/vars/vars.h"

namespace kova::tools {
namespace {

// True when the table (named with or without its extension) exists and this user may
// read it but not write it.
bool only_readable(const std::string& name) {
  for (const std::string& path : {name, name + ".DBF", name + ".dbf"})
    if (::access(path.c_str(), F_OK) == 0)
      return ::access(path.c_str(), W_OK) != 0 && ::access(path.c_str(), R_OK) == 0;
  return false;
}

// The station of the work-area commands, with the USE they share.
struct Station : KovadbStation {
  // USE in area 1; prints why not and returns false when it cannot.
  // `read_only` for the commands that only read, so that they work on a read-only
  // share or CD; otherwise a table this user may only read is opened for reading.
  bool use(const std::string& name, const std::vector<std::string>& indexes, std::ostream& err,
           bool read_only = false) {
    table::UseOptions o;
    o.indexes = indexes;
    o.read_only = read_only || only_readable(name);
    if (!ws.use(name, o)) {
      err << "kovadb: " << name << " is in use elsewhere (held exclusively)\n";
      return false;
    }
    return true;
  }
};

std::string csv_cell(const std::string& v) {
  if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
  std::string out = "\"";
  for (char c : v) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The current record as dump writes it: every value followed by a comma, dates as
// YYYY-MM-DD, a * at the end of a deleted record.
std::string csv_row(table::Table& t) {
  std::string line;
  for (int i = 0; i < t.field_count(); ++i) {
    const table::FieldDesc& f = t.fields()[static_cast<size_t>(i)];
    RawField raw = t.raw(i);
    std::string cell;
    switch (f.type) {
      case 'C': cell = text::rtrim(t.get(i).text()); break;
      case 'N': {
        std::string stored(raw.bytes, static_cast<size_t>(raw.len));
        size_t at = stored.find_first_not_of(' ');
        cell = at == std::string::npos ? std::string() : std::string(text::rtrim(std::string_view(stored).substr(at)));
        break;
      }
      case 'D': {
        DayNumber d = t.get(i).day();
        if (d != kEmptyDate) {
          std::string ymd = date::dtos(d);
          cell = ymd.substr(0, 4) + "-" + ymd.substr(4, 2) + "-" + ymd.substr(6, 2);
        }
        break;
      }
      case 'L': cell = t.get(i).truth() ? "T" : "F"; break;
      case 'M': cell = t.get(i).text(); break;
    }
    line += csv_cell(cell) + ",";
  }
  return line + (t.deleted() ? "*" : "");
}

// append TABLE FROM FILE [SDF|DELIMITED] [--index NTX]...
int cmd_append(const Args& args, std::istream&, std::ostream& out, std::ostream& err) {
  const char* text = "append TABLE FROM FILE [SDF|DELIMITED] [--index NTX]...";
  if (args.size() < 3 || (args[1] != "FROM" && args[1] != "from")) return usage(err, text);
  table::AppendOptions o;
  std::vector<std::string> indexes;
  for (size_t i = 3; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "SDF" || a == "sdf")
      o.form = table::DataForm::Sdf;
    else if (a == "DELIMITED" || a == "delimited")
      o.form = table::DataForm::Delimited;
    else if (a == "--index" && i + 1 < args.size())
      indexes.push_back(args[++i]);
    else
      return usage(err, text);
  }
  Station s;
  if (!s.use(args[0], indexes, err)) return kFaults;
  // Another station appending holds the file lock for a while: wait for it (all
  // or nothing is appended, so trying again is safe).
  ProgressLine progress(err, progress_wanted(err), "appending " + args[2],
                        o.form == table::DataForm::Table ? "records" : "bytes");
  o.progress = [&](uint64_t done, uint64_t total) { progress.update(done, total); };
  uint64_t n = 0;
  for (int attempt = 1;; ++attempt) {
    try {
      n = table::append_from(s.ws, args[2], o);
      progress.finish();
      break;
    } catch (const RuntimeError& e) {
      if (e.kind() != ErrorKind::LockRequired || !s.ws.neterr() || attempt >= kFileLockAttempts) throw;
      if (attempt == 1) tell_file_lock_wait(err, s.ws.current().table().path());
      s.clock.sleep_ms(kFileLockWaitMs);
    }
  }
  out << "appended " << n << " records to " << s.ws.current().table().path() << "\n";
  return 0;
}

// index TABLE KEY FILE [--unique]
int cmd_index(const Args& args, std::istream&, std::ostream& out, std::ostream& err) {
  const char* text = "index TABLE KEY FILE [--unique]";
  if (args.size() < 3 || args.size() > 4 || (args.size() == 4 && args[3] != "--unique")) return usage(err, text);
  Station s;
  if (!s.use(args[0], {}, err)) return kFaults;
  table::Area& a = s.ws.current();
  ProgressLine progress(err, progress_wanted(err), "indexing " + args[0], "records");
  a.index_on(args[1], args[2], args.size() == 4, [&](uint32_t r, uint32_t n) { progress.update(r, n); });
  progress.finish();
  out << "indexed " << a.lastrec() << " records on " << a.index_key(1) << " into " << a.index_file(1)->path() << "\n";
  return 0;
}

// The value sought, of the index's key type: text as given, a number, a date as
// YYYYMMDD, YYYY-MM-DD or MM/DD/YY, a logical as T or F.
bool sought_value(const table::NtxKeySpec& spec, const std::string& text, Value& out) {
  switch (spec.type) {
    case table::NtxKeyType::Char: out = Value::chr(text); return true;
    case table::NtxKeyType::Num: {
      if (text.find_first_not_of(" +-.0123456789") != std::string::npos) return false;
      out = number::val(text);
      return true;
    }
    case table::NtxKeyType::Date: {
      std::string ymd = text;
      if (ymd.size() == 10 && ymd[4] == '-' && ymd[7] == '-')
        ymd = ymd.substr(0, 4) + ymd.substr(5, 2) + ymd.substr(8, 2);
      DayNumber d = ymd.size() == 8 && ymd.find_first_not_of("0123456789") == std::string::npos ? date::from_dtos(ymd)
                                                                                                : date::ctod(text);
      if (d == kEmptyDate) return false;
      out = Value::date(d);
      return true;
    }
    case table::NtxKeyType::Logic: {
      if (text.size() != 1 || std::string("TtFfYyNn").find(text[0]) == std::string::npos) return false;
      out = Value::logic(std::string("TtYy").find(text[0]) != std::string::npos);
      return true;
    }
  }
  return false;
}

// seek TABLE INDEX VALUE
int cmd_seek(const Args& args, std::istream&, std::ostream& out, std::ostream& err) {
  if (args.size() != 3) return usage(err, "seek TABLE INDEX VALUE");
  Station s;
  if (!s.use(args[0], {args[1]}, err, true)) return kFaults;
  table::Area& a = s.ws.current();
  Value v;
  if (!sought_value(a.index_file(1)->key_spec(), args[2], v)) {
    err << "kovadb: \"" << args[2] << "\" is not a value of the index's key type\n";
    return kFaults;
  }
  if (!a.seek(v)) {
    out << "not found\n";
    return kFaults;
  }
  out << a.recno() << "\n" << csv_row(a.table()) << "\n";
  return 0;
}

}  // namespace

const std::vector<TableCommand>& copy_commands() {
  static const std::vector<TableCommand> commands = {
      {"append", "append TABLE FROM FILE [SDF|DELIMITED] [--index NTX]...", cmd_append},
      {"index", "index TABLE KEY FILE [--unique]", cmd_index},
      {"seek", "seek TABLE INDEX VALUE", cmd_seek},
  };
  return commands;
}

}  // namespace kova::tools
