// Shared pieces of the copy, append, sort and structure tests: a LOGDET-like table,
// reading a table back record by record, and python3-dbfread as an outside reader.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "workspace_fixture.h"

namespace kova::table::test {

// LOGDET's layout: the 13 fields of a detail line.
inline std::vector<FieldSpec> logdet_fields() {
  return {{"LOG", 'C', 12, 0},    {"ITEM", 'C', 12, 0},   {"DESC", 'C', 30, 0},    {"QTY", 'N', 7, 0},
          {"DESC2", 'C', 30, 0},  {"PRICE", 'N', 10, 2},  {"COST", 'N', 10, 2},    {"WEIGHT", 'N', 10, 3},
          {"TAXABLE", 'L', 1, 0}, {"INVOICE", 'N', 6, 0}, {"CUSTOMER", 'N', 6, 0}, {"DATE", 'D', 8, 0},
          {"CLASS", 'C', 3, 0}};
}

class CopyTest : public WorkspaceTest {
 protected:
  // LOGDET.DBF with the detail line of the text-form notes, a line with only its log
  // number, and a third line marked deleted.
  void make_logdet() {
    make("LOGDET.DBF", logdet_fields(),
         {{c("123456789"), c("JAR-1"), c("JAR #1, WIDE MOUTH"), n(1), c("(Chipped on bottom)"), n(10.99), n(5.8), n(0),
           Value::logic(false), n(55555), n(99999), d(2024, 3, 15), c("SHP")},
          {c("2")},
          {c("3"), c("LID"), Value(), n(-12), Value(), n(1234567.5), Value(), n(2.25), Value::logic(true), Value(),
           Value(), d(1999, 12, 31), c("X")}});
    std::unique_ptr<Table> t;
    OpenOptions o;
    o.mode = OpenMode::Exclusive;
    ASSERT_EQ(Table::open(*io, clock, path("LOGDET.DBF"), o, t), OpenStatus::Ok);
    t->go(3);
    t->set_deleted(true);
  }

  // Every record as its stored bytes (deleted flag first), memo fields as their text.
  std::vector<std::string> records(const std::string& name) {
    std::unique_ptr<Table> t;
    OpenOptions o;
    o.read_only = true;
    EXPECT_EQ(Table::open(*io, clock, path(name), o, t), OpenStatus::Ok) << name;
    std::vector<std::string> out;
    if (!t) return out;
    for (uint32_t r = 1; r <= t->record_count(); ++r) {
      t->go(r);
      std::string rec(t->deleted() ? "*" : " ");
      for (int i = 0; i < t->field_count(); ++i) {
        if (t->fields()[static_cast<size_t>(i)].type == 'M')
          rec += "[" + t->get(i).text() + "]";
        else
          rec += std::string(t->raw(i).bytes, static_cast<size_t>(t->raw(i).len));
      }
      out.push_back(rec);
    }
    return out;
  }

  std::string file_text(const std::string& name) { return kova::test::TempDir::read(path(name)); }
  bool exists(const std::string& name) {
    io::FileInfo info;
    return io->stat(path(name), info).ok();
  }
};

// True when python3 has dbfread, the independent reader the tables are checked with.
inline bool have_dbfread() { return std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") == 0; }

// What dbfread makes of a table: one line per record, the values' repr joined by |,
// deleted records included and marked with a leading *.
inline std::string dbfread_dump(const std::string& dbf) {
  const std::string cmd =
      "/usr/bin/python3 -c \"import dbfread,sys\n"
      "t=dbfread.DBF(sys.argv[1], load=True, char_decode_errors='replace')\n"
      "for r in t.records: print('|'.join(repr(v) for v in r.values()))\n"
      "for r in t.deleted: print('*'+'|'.join(repr(v) for v in r.values()))\" '" +
      dbf + "' 2>&1";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, got);
    pclose(p);
  }
  return out;
}

}  // namespace kova::table::test
