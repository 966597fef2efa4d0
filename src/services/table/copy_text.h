// The text forms of COPY TO and APPEND FROM: fixed-width SDF and comma-separated
// DELIMITED lines written from stored records and read back into stored fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/files/io.h"
#include "services/table/dbf_format.h"

namespace kova::table {

// What a copy writes or an append reads: a table, or one of the two text forms.
enum class DataForm { Table, Sdf, Delimited };

// One record (its R bytes, deleted flag first) as a line without its CR LF, for the
// chosen fields in their order; memo fields are left out. SDF: every field at its
// width, D as YYYYMMDD or 8 blanks, L as T/F. DELIMITED: C without trailing blanks
// between `quote` characters, N without leading blanks, D as YYYYMMDD (nothing when
// empty), L as T/F, separated by commas.
void append_sdf_line(const std::vector<FieldDesc>& fields, const std::vector<int>& chosen, const char* record,
                     std::string& out);
void append_delimited_line(const std::vector<FieldDesc>& fields, const std::vector<int>& chosen, const char* record,
                           char quote, std::string& out);

// Cuts a DELIMITED line into values at the commas outside quotes. A quoted value
// loses its quotes and ends at a quote followed by a comma or the end of the line, so
// a quote inside a text survives.
void split_delimited(std::string_view line, char quote, std::vector<std::string_view>& out);

// Stores a value read from a text line into a field's bytes (`out` holds f.len bytes,
// blank on entry): C padded or cut; N by VAL, re-stored with the field's width and
// decimals ("field numeric overflow" when too wide); D from YYYYMMDD, blanks or
// nothing for the empty date and a type mismatch for anything else; L true for
// T t Y y, blank stays blank, anything else false. Memo fields are the caller's.
void store_text_value(const FieldDesc& f, std::string_view text, char* out);

// Reads a text file line by line in large blocks: lines end in CR LF or LF, and a
// 0x1A ends the text; of a line longer than a megabyte only its first megabyte is read. Nothing at or past `limit` is
// read, so a file that another program is still writing is taken as it was when it was measured. A missing file is an
// open error.
class TextLines {
 public:
  TextLines(io::FileIO& io, const std::string& path, uint64_t limit = UINT64_MAX);
  ~TextLines();
  TextLines(const TextLines&) = delete;
  TextLines& operator=(const TextLines&) = delete;

  // The next line without its end; false after the last. The view lasts until the
  // next call.
  bool next(std::string_view& line);
  uint64_t line_number() const { return line_no_; }
  // Bytes of the file taken so far (read ahead in blocks).
  uint64_t bytes_read() const { return file_off_; }

 private:
  bool fill();
  // A line longer than any record: its head becomes the line, the rest up to its end
  // is skipped.
  void cut_long_line(std::string_view& line);
  io::FileIO& io_;
  std::string path_;
  io::Handle h_ = io::kNoHandle;
  std::string buf_;
  std::string long_line_;
  size_t pos_ = 0;
  uint64_t file_off_ = 0;
  uint64_t limit_;
  bool at_end_ = false;
  uint64_t line_no_ = 0;
};

// Writes a new text file through the seam in large blocks; the file is created at a
// temporary name and renamed over the target by finish(), so a failed copy leaves
// any earlier file of that name as it was.
class TextOutput {
 public:
  TextOutput(io::FileIO& io, const std::string& path);
  ~TextOutput();
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  std::string& buffer() { return buf_; }
  // Writes the buffer out once it has grown large.
  void maybe_flush();
  void finish();

 private:
  void flush();
  io::FileIO& io_;
  std::string path_, temp_;
  io::Handle h_ = io::kNoHandle;
  std::string buf_;
  uint64_t off_ = 0;
  bool done_ = false;
};

// A sibling path for work files: "~" before the file name.
std::string temp_sibling(const std::string& path);

}  // namespace kova::table
