// kovadb's table commands, on host paths, through the real I/O seam.
#include "kovadb_table.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "services/files/clock.h"
#include "services/files/posix_io.h"
#include "services/table/dbf_field.h"
#include "services/table/table.h"
#include "services/value/date.h"
#include "services/value/error.h"

namespace kova::tools {
namespace {

using table::Table;

constexpr int kFaults = 1;

// The error with the host's words for its error code: "... (os error 2: No such file or directory)".
std::string explain(const RuntimeError& e) {
  std::string text = e.what();
  if (e.os_error() != 0) text += ": " + io::Status{e.os_error()}.message();
  return text;
}
constexpr int kUsage = 2;

int usage(std::ostream& err, const char* text) {
  err << "usage: kovadb " << text << "\n";
  return kUsage;
}

struct Session {
  std::unique_ptr<io::FileIO> io = io::make_posix_io();
  SystemClock clock;
};

// A name given without an extension means the .DBF of that name.
std::string table_path(io::FileIO& io, const std::string& name) {
  io::FileInfo info;
  if (io.stat(name, info).ok()) return name;
  for (const char* ext : {".DBF", ".dbf"})
    if (io.stat(name + ext, info).ok()) return name + ext;
  return name;
}

// Opens for the command; prints why not and returns null when it cannot.
std::unique_ptr<Table> open_table(Session& s, const std::string& name, bool exclusive, std::ostream& err) {
  table::OpenOptions o;
  o.mode = exclusive ? table::OpenMode::Exclusive : table::OpenMode::Shared;
  o.read_only = !exclusive;
  std::unique_ptr<Table> t;
  std::string path = table_path(*s.io, name);
  try {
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

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
std::string trim(std::string s) {
  s = rtrim(std::move(s));
  size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(i);
}

std::string csv_cell(const std::string& v) {
  if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
  std::string out = "\"";
  for (char c : v) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

int cmd_info(const Args& args, std::istream&, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) return usage(err, "info TABLE");
  Session s;
  auto t = open_table(s, args[0], false, err);
  if (!t) return kFaults;
  const table::DbfHeader& h = t->header();
  char version[8];
  std::snprintf(version, sizeof version, "0x%02X", h.version);
  out << "table:       " << t->path() << "\n"
      << "version:     " << version << (h.has_memo() ? " (with memo file)" : "") << "\n"
      << "updated:     " << h.year << "-" << (h.month < 10 ? "0" : "") << h.month << "-" << (h.day < 10 ? "0" : "")
      << h.day << "\n"
      << "records:     " << t->record_count() << "\n"
      << "header:      " << h.header_len << " bytes\n"
      << "record:      " << h.record_len << " bytes\n"
      << "fields:      " << h.fields.size() << "\n";
  int n = 0;
  for (const table::FieldDesc& f : h.fields) {
    out << "  " << ++n << "\t" << f.name << "\t" << f.type << "\t" << f.len;
    if (f.type == 'N') out << "," << f.dec;
    out << "\t@" << f.offset << "\n";
  }
  if (h.has_memo()) out << "memo file:   " << Table::memo_path_for(t->path()) << "\n";
  return 0;
}

int cmd_dump(const Args& args, std::istream&, std::ostream& out, std::ostream& err) {
  bool sdf = false;
  std::string name;
  for (const std::string& a : args) {
    if (a == "--sdf") sdf = true;
    else if (name.empty()) name = a;
    else return usage(err, "dump TABLE [--sdf]");
  }
  if (name.empty()) return usage(err, "dump TABLE [--sdf]");
  Session s;
  auto t = open_table(s, name, false, err);
  if (!t) return kFaults;
  const auto& fields = t->fields();
  try {
    if (!sdf) {
      for (const auto& f : fields) out << csv_cell(f.name) << ",";
      out << "*\n";
    }
    uint32_t count = t->record_count();
    for (uint32_t r = 1; r <= count; ++r) {
      t->go(r);
      if (t->at_phantom()) break;
      std::string line;
      for (int i = 0; i < t->field_count(); ++i) {
        const table::FieldDesc& f = fields[static_cast<size_t>(i)];
        RawField raw = t->raw(i);
        std::string stored(raw.bytes, static_cast<size_t>(raw.len));
        if (sdf) {
          // Fixed-width text form: every field at its width, memo fields left out.
          if (f.type == 'M') continue;
          if (f.type == 'L') stored = t->get(i).truth() ? "T" : (trim(stored).empty() ? " " : "F");
          if (f.type == 'D') stored = date::dtos(t->get(i).day());
          if (f.type == 'C') stored = t->get(i).text();
          line += stored;
          continue;
        }
        std::string cell;
        switch (f.type) {
          case 'C': cell = rtrim(t->get(i).text()); break;
          case 'N': cell = trim(stored); break;
          case 'D': {
            DayNumber d = t->get(i).day();
            if (d != kEmptyDate) {
              std::string ymd = date::dtos(d);
              cell = ymd.substr(0, 4) + "-" + ymd.substr(4, 2) + "-" + ymd.substr(6, 2);
            }
            break;
          }
          case 'L': cell = t->get(i).truth() ? "T" : "F"; break;
          case 'M': cell = t->get(i).text(); break;
        }
        line += csv_cell(cell) + ",";
      }
      if (sdf) out << line << "\r\n";
      else out << line << (t->deleted() ? "*" : "") << "\n";
    }
    if (sdf) out << '\x1a';
  } catch (const RuntimeError& e) {
    err << "kovadb: " << explain(e) << "\n";
    return kFaults;
  }
  return 0;
}

// NAME,TYPE,LEN[,DEC] per line; blank lines and lines starting with # are skipped.
bool parse_structure(std::istream& in, std::vector<table::FieldSpec>& out, std::ostream& err) {
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (trim(line).empty() || trim(line)[0] == '#') continue;
    std::vector<std::string> parts;
    std::stringstream ss(line);
    for (std::string p; std::getline(ss, p, ',');) parts.push_back(trim(p));
    auto number = [](const std::string& s, int& v) {
      if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
      v = std::stoi(s);
      return true;
    };
    table::FieldSpec f;
    if (parts.size() < 3 || parts.size() > 4 || parts[1].size() != 1 || !number(parts[2], f.len) ||
        (parts.size() == 4 && !number(parts[3], f.dec))) {
      err << "kovadb: structure line " << n << ": expected NAME,TYPE,LEN,DEC, got \"" << line << "\"\n";
      return false;
    }
    f.name = parts[0];
    f.type = parts[1][0];
    out.push_back(std::move(f));
  }
  return true;
}

int cmd_create(const Args& args, std::istream& in, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) return usage(err, "create TABLE STRUCTURE|-");
  Session s;
  std::vector<table::FieldSpec> fields;
  if (args[1] == "-") {
    if (!parse_structure(in, fields, err)) return kFaults;
  } else {
    std::ifstream file(args[1]);
    if (!file) {
      err << "kovadb: cannot read the structure file " << args[1] << "\n";
      return kFaults;
    }
    if (!parse_structure(file, fields, err)) return kFaults;
  }
  io::FileInfo info;
  if (s.io->stat(args[0], info).ok()) {
    err << "kovadb: " << args[0] << " exists already; remove it first to create it anew\n";
    return kFaults;
  }
  try {
    Table::create(*s.io, s.clock, args[0], fields);
  } catch (const RuntimeError& e) {
    err << "kovadb: " << explain(e) << "\n";
    return kFaults;
  }
  out << "created " << args[0] << " with " << fields.size() << " fields\n";
  return 0;
}

int cmd_check(const Args& args, std::istream&, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) return usage(err, "check TABLE");
  Session s;
  auto t = open_table(s, args[0], false, out);
  if (!t) return kFaults;
  try {
    std::vector<std::string> faults = t->check();
    if (faults.empty()) {
      out << "ok\n";
      return 0;
    }
    for (const std::string& f : faults) out << f << "\n";
  } catch (const RuntimeError& e) {
    out << explain(e) << "\n";
  }
  return kFaults;
}

int cmd_pack(const Args& args, std::istream&, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) return usage(err, "pack TABLE");
  Session s;
  auto t = open_table(s, args[0], true, err);
  if (!t) return kFaults;
  try {
    uint32_t before = t->record_count();
    t->pack();
    uint32_t after = t->record_count();
    out << "packed " << t->path() << ": " << after << " records kept, " << (before - after) << " removed\n";
  } catch (const RuntimeError& e) {
    err << "kovadb: " << explain(e) << "\n";
    return kFaults;
  }
  return 0;
}

}  // namespace

const std::vector<TableCommand>& table_commands() {
  static const std::vector<TableCommand> commands = {
      {"info", "info TABLE", cmd_info},
      {"dump", "dump TABLE [--sdf]", cmd_dump},
      {"create", "create TABLE STRUCTURE|-", cmd_create},
      {"check", "check TABLE", cmd_check},
      {"pack", "pack TABLE", cmd_pack},
  };
  return commands;
}

}  // namespace kova::tools
