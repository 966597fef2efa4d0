// COPY TO a table or a text file, and COPY STRUCTURE TO.
#include "services/table/copy.h"

#include <algorithm>

#include "services/table/copy_records.h"
#include "services/table/internal/area_internal.h"
#include "services/table/workspace.h"

namespace kova::table {
namespace {

uint64_t copy_to_table(Workspace& ws, const std::string& path, const std::vector<int>& chosen,
                       const CopyOptions& opts) {
  Table& src = ws.current().table();
  NewTable out(ws.io(), ws.clock(), with_extension(ws.io(), path, ".DBF"), specs_of(src, chosen));
  const std::vector<FieldDesc>& to = out.fields();
  scan_area(ws, ws.selected(), opts.for_cond, opts.while_cond, [&](Table& t) {
    char* rec = out.add_record();
    // Deleted records are copied like the others and keep their mark.
    rec[0] = static_cast<char>(t.deleted() ? kDeletedFlag : kLiveFlag);
    for (size_t i = 0; i < chosen.size(); ++i) {
      const FieldDesc& f = to[i];
      if (f.type == 'M') {
        // The text moves into the new memo file, at a block of its own.
        const std::string stored = out.memo(t.get(chosen[i]).text());
        std::copy(stored.begin(), stored.end(), rec + f.offset);
        continue;
      }
      RawField raw = t.raw(chosen[i]);
      std::copy(raw.bytes, raw.bytes + raw.len, rec + f.offset);
    }
  });
  return out.finish();
}

uint64_t copy_to_text(Workspace& ws, const std::string& path, const std::vector<int>& chosen, const CopyOptions& opts) {
  Table& src = ws.current().table();
  const std::vector<FieldDesc>& fields = src.fields();
  TextOutput out(ws.io(), with_extension(ws.io(), path, ".TXT"));
  std::string& buf = out.buffer();
  const uint64_t n = scan_area(ws, ws.selected(), opts.for_cond, opts.while_cond, [&](Table& t) {
    // The record buffer: the first field's bytes follow the deleted flag.
    const char* record = t.raw(0).bytes - fields[0].offset;
    if (opts.form == DataForm::Sdf)
      append_sdf_line(fields, chosen, record, buf);
    else
      append_delimited_line(fields, chosen, record, opts.quote, buf);
    buf += "\r\n";
    out.maybe_flush();
  });
  buf += '\x1a';
  out.finish();
  return n;
}

}  // namespace

uint64_t copy_to(Workspace& ws, const std::string& path, const CopyOptions& opts) {
  Table& src = ws.current().table();
  const std::vector<int> chosen = choose_fields(src, opts.fields, "COPY TO");
  if (opts.form == DataForm::Table) return copy_to_table(ws, path, chosen, opts);
  return copy_to_text(ws, path, chosen, opts);
}

void copy_structure(Workspace& ws, const std::string& path, const std::vector<std::string>& fields) {
  Table& src = ws.current().table();
  const std::vector<int> chosen = choose_fields(src, fields, "COPY STRUCTURE");
  NewTable out(ws.io(), ws.clock(), with_extension(ws.io(), path, ".DBF"), specs_of(src, chosen));
  out.finish();
}

}  // namespace kova::table
