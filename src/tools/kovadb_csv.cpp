// kovadb export and import: a table as RFC 4180 CSV for spreadsheets and back. Text
// is code page 437 in the table and UTF-8 in the file; dates are ISO YYYY-MM-DD,
// logicals true/false, memo texts inline.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "kovadb_commands.h"
#include "kovadb_common.h"
#include "kovadb_progress.h"
#include "kovadb_station.h"
#include "services/screen/cp437.h"
#include "services/table/copy_append.h"
#include "services/table/copy_records.h"
#include "services/table/dbf_field.h"
#include "services/value/date.h"
#include "services/value/error.h"
#include "services/value/text.h"

namespace kova::tools {
namespace {

// Each usage line serves both the command table and the message for wrong arguments, so the two
// cannot differ.
const char* const kExportUsage = "export TABLE [--fields A,B,...] [--for EXPR] [--deleted]";
const char* const kImportUsage = "import TABLE FROM FILE.csv [--index NTX]...";
// The column export adds with --deleted and import reads back into the deleted mark;
// no field can have this name.
constexpr std::string_view kDeletedColumn = "_deleted";

// ---- export -------------------------------------------------------------------

// Each byte of code page 437 as UTF-8 for text meant for the host; the control bytes
// (line ends and tabs in memo texts among them) stay what they are.
struct HostText {
  // Indexed by the byte's unsigned value; a plain char may be negative and has to be cast first.
  std::string of[256];
  HostText() {
    for (int b = 0; b < 256; ++b) {
      if (b < 0x80)
        of[b] = std::string(1, static_cast<char>(b));
      else
        cp437::append_utf8(of[b], cp437::to_unicode(static_cast<uint8_t>(b)));
    }
  }
};

// Appends one CSV cell. A first pass decides whether the bytes need quotes or translation, and the
// slower second pass runs only if they do.
void append_cell(std::string& out, std::string_view bytes, const HostText& host) {
  // One look at each byte: most cells are plain ASCII and are copied whole.
  bool quote = false, ascii = true;
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80)
      ascii = false;
    else if (c == ',' || c == '"' || c == '\r' || c == '\n')
      quote = true;
  }
  if (ascii && !quote) {
    out += bytes;
    return;
  }
  if (quote) out += '"';
  for (char c : bytes) {
    // A quote inside the value is doubled, as CsvReader expects: 5" pipe leaves as "5"" pipe".
    if (c == '"') out += '"';
    out += host.of[static_cast<unsigned char>(c)];
  }
  if (quote) out += '"';
}

// Works on the stored bytes of the record, except for memos, whose text has to be fetched through
// the table. A blank field gives an empty cell, which store_value takes as a blank field again.
void append_value(std::string& out, table::Table& t, int i, const HostText& host) {
  const table::FieldDesc& f = t.fields()[static_cast<size_t>(i)];
  const RawField raw = t.raw(i);
  const std::string_view stored(raw.bytes, static_cast<size_t>(raw.len));
  switch (f.type) {
    case 'C': {
      append_cell(out, text::rtrim(stored), host);
      return;
    }
    case 'N': {
      // Digits, sign and point need no quotes; all asterisks (how other tools store
      // an empty number) is no value.
      const std::string_view n = text::trim(stored);
      if (n.find('*') == std::string_view::npos) out += n;
      return;
    }
    case 'D':
      // Eight characters are regrouped without a calendar check: 20240131 becomes 2024-01-31. A
      // blank date trims to nothing and leaves the cell empty.
      if (text::trim(stored).size() == 8) {
        out.append(stored.substr(0, 4)).append(1, '-').append(stored.substr(4, 2)).append(1, '-');
        out.append(stored.substr(6, 2));
      }
      return;
    case 'L': {
      // An empty view has no first byte to read, so it is treated like a blank.
      switch (stored.empty() ? ' ' : stored[0]) {
        case 'T':
        case 't':
        case 'Y':
        case 'y': out += "true"; break;
        case 'F':
        case 'f':
        case 'N':
        case 'n': out += "false"; break;
        default: break;  // blank or '?': no value
      }
      return;
    }
    case 'M': append_cell(out, t.get(i).text(), host); return;
  }
}

std::vector<std::string> split_names(const std::string& list) {
  std::vector<std::string> names;
  size_t at = 0;
  // The test is <= so that the piece after the last comma counts too: "A,B" gives A and B, and
  // "A," gives A and an empty name. An empty list would give one empty name, which is why
  // cmd_export does not call this without --fields.
  while (at <= list.size()) {
    const size_t comma = std::min(list.find(',', at), list.size());
    names.push_back(text::alltrim(list.substr(at, comma - at)));
    at = comma + 1;
  }
  return names;
}

// Writes the header and then one line for each record the scan delivers, collecting the output in
// `buf`. The first word that is not an option names the table; a second such word is a usage
// error.
int cmd_export(const Args& args, std::istream&, std::ostream& out, std::ostream& err) {
  std::string name, fields, cond;
  bool deleted = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--fields" && i + 1 < args.size())
      fields = args[++i];
    else if (args[i] == "--for" && i + 1 < args.size())
      cond = args[++i];
    else if (args[i] == "--deleted")
      deleted = true;
    else if (name.empty() && !args[i].starts_with("--"))
      name = args[i];
    else
      return usage(err, kExportUsage);
  }
  if (name.empty()) return usage(err, kExportUsage);
  KovadbStation s;
  if (!s.ws.use(name)) {
    err << "kovadb: " << name << " is in use elsewhere (held exclusively)\n";
    return kFaults;
  }
  table::Table& t = s.ws.current().table();
  const std::vector<int> chosen =
      table::choose_fields(t, fields.empty() ? std::vector<std::string>{} : split_names(fields), "EXPORT");
  // With --deleted the filter is switched off, so that deleted records reach the scan and the
  // extra column can tell them apart.
  s.ws.set_deleted(!deleted);
  // The 256 translations are built on the first export and kept for the life of the process.
  static const HostText host;
  std::string buf;
  for (size_t k = 0; k < chosen.size(); ++k) {
    if (k > 0) buf += ',';
    buf += t.fields()[static_cast<size_t>(chosen[k])].name;
  }
  if (deleted) buf.append(",").append(kDeletedColumn);
  buf += "\r\n";
  constexpr size_t kFlushAt = 1u << 20;
  widen_output_pipe(out);
  ProgressLine progress(err, progress_wanted(err), "exporting " + name, "records");
  // Progress goes by record number, not by lines written, so records that --for passes over still
  // move it towards the total.
  const uint64_t total = t.record_count();
  table::scan_area(s.ws, s.ws.selected(), cond, {}, [&](table::Table& rec) {
    progress.update(rec.recno(), total);
    for (size_t k = 0; k < chosen.size(); ++k) {
      if (k > 0) buf += ',';
      append_value(buf, rec, chosen[k], host);
    }
    if (deleted) buf += rec.deleted() ? ",true" : ",false";
    buf += "\r\n";
    // Tested only after a whole record, so a block ends at a line end and may run past 1 MiB by
    // part of the last record.
    if (buf.size() >= kFlushAt) {
      out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
      buf.clear();
    }
  });
  // Writes what is left under the limit; for a table without matching records that is just the
  // header line.
  out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
  out.flush();
  progress.finish();
  // A stream that has failed stays failed, so this one test after the flush also catches an error
  // in an earlier block.
  if (!out) {
    err << "kovadb: the output could not be written\n";
    return kFaults;
  }
  return 0;
}

// ---- import -------------------------------------------------------------------

// A value that cannot be stored, told by its place in the file.
struct CsvFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads RFC 4180 records: fields between commas, quoted fields holding commas, quotes
// doubled and line ends; lines end in CR LF or LF, the last one may have no end.
class CsvReader {
 public:
  // The size is found by seeking to the end and back, and serves as the progress total. Where the
  // position cannot be told, tellg gives -1 and the size is taken as 0.
  explicit CsvReader(const std::string& path) : in_(path, std::ios::binary), path_(path) {
    buf_.resize(1u << 20);
    in_.seekg(0, std::ios::end);
    const auto end = in_.tellg();
    size_ = end < 0 ? 0 : static_cast<uint64_t>(end);
    in_.seekg(0);
  }
  bool is_open() const { return in_.is_open(); }
  const std::string& path() const { return path_; }
  uint64_t line() const { return record_line_; }
  // Bytes taken from the file less those still waiting in the buffer: after a first block of
  // 1,048,576 bytes with 1,000 consumed, this gives 1,000.
  uint64_t bytes_read() const { return read_ - (len_ - pos_); }
  uint64_t size() const { return size_; }

  // The next record's fields; false at the end of the file. Empty lines are skipped.
  bool next(std::vector<std::string>& fields) {
    // Reads one character ahead: on each turn of the loops `c` is the next character not yet dealt
    // with, or kEnd.
    fields.clear();
    int c = get();
    while (c == '\r' || c == '\n') {
      if (c == '\n') ++line_;
      c = get();
    }
    if (c == kEnd) return false;
    // Set after the empty lines are skipped and kept until the next record, so errors name the
    // line where a record starts even if a quoted value runs over several lines.
    record_line_ = line_;
    std::string cell;
    for (;;) {
      // A quote opens a quoted value only at the start of a cell; in ab"c it is an ordinary
      // character.
      if (c == '"' && cell.empty()) {
        for (;;) {
          c = get();
          if (c == kEnd) throw CsvFault(where() + ": a quoted value has no closing quote");
          if (c == '\n') ++line_;
          // One more character decides what a quote means. In "a""b" the second quote of the pair
          // is kept and the value goes on, giving a"b; anything else means that the value has
          // ended, with that character left in `c` for the tests below.
          if (c == '"') {
            c = get();
            if (c != '"') break;
          }
          cell += static_cast<char>(c);
        }
        if (c != ',' && c != '\r' && c != '\n' && c != kEnd)
          throw CsvFault(where() + ": text after the closing quote of value " + std::to_string(fields.size() + 1));
      }
      if (c == ',') {
        fields.push_back(std::move(cell));
        // A moved-from string has no promised content, so it is cleared before the next cell uses
        // it.
        cell.clear();
        c = get();
        continue;
      }
      if (c == '\r') {
        c = get();
        if (c != '\n' && c != kEnd) throw CsvFault(where() + ": a carriage return inside an unquoted value");
      }
      // The last cell is stored even when empty, so "a," is two values. The end of the file closes
      // a record just as a line end does, and the next call then returns false.
      if (c == '\n' || c == kEnd) {
        if (c == '\n') ++line_;
        fields.push_back(std::move(cell));
        return true;
      }
      cell += static_cast<char>(c);
      c = get();
    }
  }

  std::string where() const { return path_ + " line " + std::to_string(record_line_); }

 private:
  static constexpr int kEnd = -1;
  // Returns a byte as 0 to 255, or kEnd. The unsigned cast keeps byte 0xFF from turning into -1
  // and being taken for the end of the file.
  int get() {
    if (pos_ == len_) {
      in_.read(buf_.data(), static_cast<std::streamsize>(buf_.size()));
      len_ = static_cast<size_t>(in_.gcount());
      read_ += len_;
      pos_ = 0;
      if (len_ == 0) return kEnd;
      // Only the start of the file can hold a byte-order mark. A file with nothing after the mark
      // calls get() again, which finds the end; the flag is cleared first, so this happens once.
      if (first_block_) {
        first_block_ = false;
        if (len_ >= 3 && std::memcmp(buf_.data(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;  // byte-order mark
        if (pos_ == len_) return get();
      }
    }
    return static_cast<unsigned char>(buf_[pos_++]);
  }
  std::ifstream in_;
  std::string path_;
  std::string buf_;
  size_t pos_ = 0, len_ = 0;
  uint64_t read_ = 0, size_ = 0;
  bool first_block_ = true;
  uint64_t line_ = 1, record_line_ = 1;
};

// UTF-8 text to code page 437; a character the code page cannot hold is refused.
std::string to_table_text(std::string_view utf8, const std::string& where) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // The lead byte gives the length of the sequence. 0 marks a continuation byte (0x80 to 0xBF)
    // where a character should start, and a sequence cut off by the end of the text is refused
    // before its bytes are read.
    const int n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    if (n == 0 || i + static_cast<size_t>(n) > utf8.size()) throw CsvFault(where + ": not UTF-8 text");
    // The shift leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
    // For C3 A9 that is 3, and (3 << 6) | 0x29 gives 0xE9, the letter é.
    char32_t cp = b & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
      const unsigned char cont = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
      if ((cont & 0xC0) != 0x80) throw CsvFault(where + ": not UTF-8 text");
      cp = (cp << 6) | (cont & 0x3F);
    }
    const std::optional<uint8_t> byte = cp437::from_unicode(cp);
    if (!byte) {
      std::string shown;
      cp437::append_utf8(shown, cp);
      throw CsvFault(where + ": \"" + shown + "\" has no place in code page 437");
    }
    out += static_cast<char>(*byte);
    i += static_cast<size_t>(n);
  }
  return out;
}

// One value stored into its field's bytes (blank on entry).
void store_value(const table::FieldDesc& f, const std::string& value, char* out, const table::MemoWriter& memo,
                 const std::string& where) {
  // Numbers, dates and logicals are read from the trimmed text. Character and memo fields use
  // `value` itself, because their leading blanks are content.
  const std::string_view v = text::trim(value);
  switch (f.type) {
    case 'C': {
      // Converted before it is measured: é takes two bytes in the file but one in the field.
      // Trailing blanks do not count towards the width, and the rest of the field keeps the blanks
      // it had on entry.
      const std::string bytes = to_table_text(value, where);
      const std::string_view kept = text::rtrim(bytes);
      if (kept.size() > static_cast<size_t>(f.len))
        throw CsvFault(where + ": a text of " + std::to_string(kept.size()) + " characters is wider than the field (" +
                       std::to_string(f.len) + ")");
      std::memcpy(out, kept.data(), kept.size());
      return;
    }
    case 'M':
      // An empty value leaves the field blank without calling the memo writer.
      if (!value.empty()) {
        const std::string stored = memo(to_table_text(value, where));
        std::memcpy(out, stored.data(), std::min(stored.size(), static_cast<size_t>(f.len)));
      }
      return;
    case 'N':
      if (v.empty()) return;
      // Signs, digits and a point are allowed, with at least one digit, so "1e5", "1,000" and "-"
      // are all refused.
      if (v.find_first_not_of("+-.0123456789") != std::string_view::npos ||
          v.find_first_of("0123456789") == std::string_view::npos)
        throw CsvFault(where + ": \"" + std::string(v) + "\" is not a number");
      // The table layer's error does not know the place in the file, so it is replaced by one that
      // names line, column and field size.
      try {
        table::store_text_value(f, v, out);
      } catch (const RuntimeError&) {
        throw CsvFault(where + ": " + std::string(v) + " does not fit the field (" + std::to_string(f.len) + "," +
                       std::to_string(f.dec) + ")");
      }
      return;
    case 'D': {
      if (v.empty()) return;
      const bool iso = v.size() == 10 && v[4] == '-' && v[7] == '-';
      const std::string ymd =
          iso ? std::string(v.substr(0, 4)) + std::string(v.substr(5, 2)) + std::string(v.substr(8, 2)) : std::string();
      const DayNumber d = ymd.size() == 8 && ymd.find_first_not_of("0123456789") == std::string::npos
                              ? date::from_dtos(ymd)
                              : kEmptyDate;
      // The day must turn back into the same eight digits, so a date that the conversion altered
      // is refused instead of being stored as another day. Text of any other shape leaves `ymd`
      // empty and ends here as well.
      if (d == kEmptyDate || date::dtos(d) != ymd)
        throw CsvFault(where + ": \"" + std::string(v) + "\" is not a date (YYYY-MM-DD)");
      std::memcpy(out, ymd.data(), 8);
      return;
    }
    case 'L': {
      if (v.empty()) return;
      const std::string u = text::upper_alltrim(v);
      if (u == "TRUE" || u == "T" || u == "Y" || u == "YES")
        out[0] = 'T';
      else if (u == "FALSE" || u == "F" || u == "N" || u == "NO")
        out[0] = 'F';
      else
        throw CsvFault(where + ": \"" + std::string(v) + "\" is not true or false");
      return;
    }
  }
}

// Checks the words, opens the CSV file, then the table, matches the header to the fields and only
// then takes the lock and appends. A wrong file name or column name is thus reported before the
// lock is taken.
int cmd_import(const Args& args, std::istream&, std::ostream& out, std::ostream& err) {
  if (args.size() < 3 || (args[1] != "FROM" && args[1] != "from")) return usage(err, kImportUsage);
  table::UseOptions use;
  for (size_t i = 3; i < args.size(); ++i) {
    if (args[i] == "--index" && i + 1 < args.size())
      use.indexes.push_back(args[++i]);
    else
      return usage(err, kImportUsage);
  }
  CsvReader csv(args[2]);
  if (!csv.is_open()) {
    err << "kovadb: cannot open " << args[2] << "\n";
    return kFaults;
  }
  KovadbStation s;
  if (!s.ws.use(args[0], use)) {
    err << "kovadb: " << args[0] << " is in use elsewhere (held exclusively)\n";
    return kFaults;
  }
  table::Table& t = s.ws.current().table();
  std::vector<std::string> header, row;
  try {
    // A file without any record, not even a header, counts as a successful import of nothing.
    if (!csv.next(header)) {
      out << "imported 0 records into " << t.path() << "\n";
      return 0;
    }
    // Columns by header name: a field each, or the deleted mark.
    std::vector<int> column_field(header.size(), -1);
    int deleted_column = -1;
    for (size_t k = 0; k < header.size(); ++k) {
      const std::string name = text::alltrim(header[k]);
      // This name is matched exactly, in lower case, whereas field names are put into upper case
      // first and may be written either way.
      if (name == kDeletedColumn) {
        deleted_column = static_cast<int>(k);
        continue;
      }
      const int f = t.field_index(text::upper_alltrim(name));
      if (f < 0)
        throw CsvFault(csv.where() + ": column " + std::to_string(k + 1) + " \"" + name +
                       "\" is no field of the table");
      // Two columns for one field would store both values in the same bytes, so the second is
      // refused. The -1 of the deleted column cannot match, as `f` is at least 0 here.
      for (size_t j = 0; j < k; ++j)
        if (column_field[j] == f) throw CsvFault(csv.where() + ": column \"" + name + "\" is named twice");
      column_field[k] = f;
    }
    ProgressLine progress(err, progress_wanted(err), "importing " + args[2], "bytes");
    const uint64_t size = csv.size();
    // append_records pulls records through this function. It fills `row`, which the storing
    // function below reads, so the two must run in turn, one fetch before each store.
    auto more = [&] {
      progress.update(csv.bytes_read(), size);
      return csv.next(row);
    };
    // Another station appending holds the file lock for a while: the import waits for
    // it as an append does. The lock is taken before the first line is read, so
    // trying again reads the file from where it stood.
    const auto take_lock = [&] {
      for (int attempt = 1;; ++attempt) {
        if (s.ws.current().flock()) return;
        if (attempt >= kFileLockAttempts) return;  // the import then names the lock
        if (attempt == 1) tell_file_lock_wait(err, t.path());
        s.clock.sleep_ms(kFileLockWaitMs);
      }
    };
    // A table opened exclusively has no other station to wait for, so it skips the lock here and
    // the unlock after the append.
    if (t.shared()) take_lock();
    const uint64_t added = table::append_records(
        s.ws, more, [&](const std::vector<table::FieldDesc>& fields, char* record, const table::MemoWriter& memo) {
          // Checked before the loop, because `row` and `column_field` share the index k and a
          // longer row would read past the end of `column_field`.
          if (row.size() != header.size())
            throw CsvFault(csv.where() + ": " + std::to_string(row.size()) + " values, the header names " +
                           std::to_string(header.size()));
          for (size_t k = 0; k < row.size(); ++k) {
            const std::string where = csv.where() + ", column " + std::to_string(k + 1);
            if (static_cast<int>(k) == deleted_column) {
              const std::string u = text::upper_alltrim(row[k]);
              // The first byte of a DBF record is its deletion mark, with * for deleted. An empty
              // cell or a false one leaves the byte as it was.
              if (u == "TRUE" || u == "T")
                record[0] = '*';
              else if (!u.empty() && u != "FALSE" && u != "F")
                throw CsvFault(where + " (" + std::string(kDeletedColumn) + "): \"" + row[k] +
                               "\" is not true or false");
              continue;
            }
            const table::FieldDesc& f = fields[static_cast<size_t>(column_field[k])];
            store_value(f, row[k], record + f.offset, memo, where + " (" + f.name + ")");
          }
        });
    if (t.shared()) s.ws.current().unlock();
    progress.finish();
    out << "imported " << added << " records into " << t.path() << "\n";
    return 0;
  } catch (const CsvFault& e) {
    // Handles only faults in the file's content. A RuntimeError from the table layer passes
    // through to main, which prints it and returns the same exit code.
    err << "kovadb: " << e.what() << "; nothing imported\n";
    return kFaults;
  }
}

}  // namespace

const std::vector<TableCommand>& csv_commands() {
  // Built on the first call and kept, so the returned reference stays valid for callers.
  static const std::vector<TableCommand> commands = {
      {"export", kExportUsage, cmd_export},
      {"import", kImportUsage, cmd_import},
  };
  return commands;
}

}  // namespace kova::tools
