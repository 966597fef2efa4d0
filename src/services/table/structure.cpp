// Structure tables: creating them, describing a table in one, and creating a table
// from one after checking every entry.
#include "services/table/structure.h"

#include <cctype>

#include "services/table/copy_records.h"
#include "services/table/internal/area_internal.h"
#include "services/table/workspace.h"
#include "services/value/error.h"
#include "services/value/number.h"
#include "services/value/text.h"

namespace kova::table {
using namespace std::string_view_literals;
namespace {

// A structure entry's text without blanks around it and the zeros padding it.
std::string entry_text(std::string_view s) { return std::string(text::ltrim(text::rtrim(s, " \0"sv))); }

// Builds a message such as "structure entry 3 (CITY): the type ...", with the brackets left out
// when the name is empty. The number is the record number, so deleted entries before it count too.
[[noreturn]] void bad_entry(const std::string& path, uint32_t recno, const std::string& name, const std::string& why) {
  std::string who = "structure entry " + std::to_string(recno) + (name.empty() ? "" : " (" + name + ")");
  throw RuntimeError(ErrorKind::OpenError, who + ": " + why).with_subject(path);
}

// The width a type dictates; 0 for C and N, whose width comes from the entry.
int fixed_width(char type) {
  switch (type) {
    case 'D': return 8;
    case 'L': return 1;
    case 'M': return 10;
    default: return 0;
  }
}

}  // namespace

// copy_structure_extended fills these fields by position, so their order here must match its use
// of to[0] to to[3]; read_structure_table finds them by name.
std::vector<FieldSpec> structure_table_fields() {
  return {{"FIELD_NAME", 'C', 10, 0}, {"FIELD_TYPE", 'C', 1, 0}, {"FIELD_LEN", 'N', 3, 0}, {"FIELD_DEC", 'N', 3, 0}};
}

bool create_structure_table(Workspace& ws, const std::string& path, bool exclusive) {
  const std::string file = with_extension(ws.io(), path, ".DBF");
  // Closed before the check, so that a table of the same name open in this area does not stand in
  // its own way. An error further down leaves the area without a table.
  ws.close_current();
  require_not_in_use(ws.io(), file);
  Table::create(ws.io(), ws.clock(), file, structure_table_fields());
  UseOptions use;
  use.exclusive = exclusive;
  return ws.use(file, use);
}

void copy_structure_extended(Workspace& ws, const std::string& path) {
  Table& src = ws.current().table();
  NewTable out(ws.io(), ws.clock(), with_extension(ws.io(), path, ".DBF"), structure_table_fields());
  const std::vector<FieldDesc>& to = out.fields();
  for (const FieldDesc& f : src.fields()) {
    char* rec = out.add_record();
    // Copies at most the 10 bytes of FIELD_NAME and no terminating zero, so a longer name cannot
    // run into FIELD_TYPE.
    f.name.copy(rec + to[0].offset, std::min<size_t>(f.name.size(), 10));
    rec[to[1].offset] = f.type;
    number::str(f.len, 3, 0).copy(rec + to[2].offset, 3);
    number::str(f.dec, 3, 0).copy(rec + to[3].offset, 3);
  }
  out.finish();
}

// Moves the pointer of `t` through its records. Each entry is checked in full before the next is
// read, so the error names the first bad one.
std::vector<FieldSpec> read_structure_table(Table& t, const std::string& new_path) {
  const int name_f = t.field_index("FIELD_NAME"), type_f = t.field_index("FIELD_TYPE");
  const int len_f = t.field_index("FIELD_LEN"), dec_f = t.field_index("FIELD_DEC");
  // FIELD_DEC may be absent: number_of then gives 0 decimals for each entry. Other columns are
  // ignored.
  if (name_f < 0 || type_f < 0 || len_f < 0)
    throw RuntimeError(ErrorKind::OpenError, "not a structure table (FIELD_NAME, FIELD_TYPE, FIELD_LEN)")
        .with_subject(t.path());
  std::vector<FieldSpec> specs;
  const uint32_t count = t.record_count();
  for (uint32_t r = 1; r <= count; ++r) {
    t.go(r);
    // The table became shorter than the count taken before the loop, so no later record is there
    // either.
    if (t.at_phantom()) break;
    if (t.deleted()) continue;
    // Accepts a width kept as text as well as a number, so a FIELD_LEN of type C holding "10"
    // serves too.
    auto number_of = [&](int f) -> double {
      if (f < 0) return 0;
      Value v = t.get(f);
      return v.is_num() ? v.number() : number::val(entry_text(v.text())).number();
    };
    FieldSpec s;
    s.name = entry_text(t.get(name_f).text());
    // Upper case before the comparison with earlier names, so "city" and "CITY" count as the same
    // name.
    for (char& c : s.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string type = entry_text(t.get(type_f).text());
    const double len = number_of(len_f), dec = number_of(dec_f);
    if (s.name.empty()) bad_entry(new_path, r, s.name, "the field has no name");
    if (type.size() != 1 || std::string("CNDLM").find(static_cast<char>(
                                std::toupper(static_cast<unsigned char>(type[0])))) == std::string::npos)
      bad_entry(new_path, r, s.name, "the type \"" + type + "\" is not one of C, N, D, L, M");
    s.type = static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
    s.len = static_cast<int>(len);
    s.dec = static_cast<int>(dec);
    // Comparing with the converted value finds fractions: 10.5 became 10, differs, and is refused.
    if (len != s.len || dec != s.dec || s.len < 0 || s.dec < 0)
      bad_entry(new_path, r, s.name, "the width is out of range");
    switch (s.type) {
      case 'C':
        if (s.len < 1 || s.len > 254) bad_entry(new_path, r, s.name, "a character width is 1 to 254");
        if (s.dec != 0) bad_entry(new_path, r, s.name, "a character field has no decimals");
        break;
      case 'N':
        if (s.len < 1 || s.len > 19) bad_entry(new_path, r, s.name, "a numeric width is 1 to 19");
        // Two places are kept for a digit and the point: width 5 allows up to 3 decimals (9.999),
        // widths 1 and 2 allow none.
        if (s.dec > 15 || (s.dec > 0 && s.dec > s.len - 2))
          bad_entry(new_path, r, s.name, "decimals are 0 to 15 and leave room for a digit and the point");
        break;
      default:
        // D, L and M may leave their width at 0, and the line after this check fills it in: a D
        // entry with 0 becomes 8, while one with 10 is refused.
        if ((s.len != 0 && s.len != fixed_width(s.type)) || s.dec != 0)
          bad_entry(new_path, r, s.name,
                    std::string("a ") + s.type + " field is " + std::to_string(fixed_width(s.type)) + " wide");
        s.len = fixed_width(s.type);
    }
    for (const FieldSpec& other : specs)
      if (other.name == s.name) bad_entry(new_path, r, s.name, "the name appears twice");
    specs.push_back(std::move(s));
  }
  // Called only for its checks, the result is dropped. Table::create lays out the header again,
  // but a failure here comes before the caller has touched the new file.
  layout_header(specs, new_path);  // names, the field count and the record length
  return specs;
}

void create_from(Workspace& ws, const std::string& path, const std::string& structure_path) {
  const std::string file = with_extension(ws.io(), path, ".DBF");
  const std::string from = with_extension(ws.io(), structure_path, ".DBF");
  std::unique_ptr<Table> st;
  OpenOptions o;
  o.read_only = true;
  if (Table::open(ws.io(), ws.clock(), from, o, st) != OpenStatus::Ok)
    throw RuntimeError(ErrorKind::OpenError, "the table is in use elsewhere").with_subject(from);
  // The list is complete and checked before anything is created, so a bad entry leaves an existing
  // table at `file` as it was.
  const std::vector<FieldSpec> specs = read_structure_table(*st, file);
  // The fields are held in `specs` by now. Closing the structure table first keeps its own handle
  // and lock out of the way should both paths name the same file.
  st.reset();
  require_not_in_use(ws.io(), file);
  Table::create(ws.io(), ws.clock(), file, specs);
}

}  // namespace kova::table
