// SDF and DELIMITED lines: writing them from stored records, cutting them into values
// and storing those values in fields; reading and writing the text files.
#include "services/table/copy_text.h"

#include <algorithm>
#include <cstring>

#include "services/table/dbf_field.h"
#include "services/value/date.h"
#include "services/value/error.h"
#include "services/value/number.h"
#include "services/value/text.h"

namespace kova::table {
using namespace std::string_view_literals;
namespace {

// One read of a text file, and the size at which waiting output is written.
constexpr size_t kBlock = 4u << 20;
// Longer than any record's line can be, SDF or DELIMITED: what a line holds past this
// is skipped, so a file of no line ends is never held whole in memory.
constexpr size_t kLongestLine = 1u << 20;

// Blanks and tabs around a text cell, and the zeros that pad a stored field.
std::string_view trim(std::string_view s) { return text::ltrim(text::rtrim(s, " \t\0"sv), " \t"); }

std::string_view field_bytes(const FieldDesc& f, const char* record) {
  return std::string_view(record + f.offset, static_cast<size_t>(f.len));
}

bool logical_true(char c) { return c == 'T' || c == 't' || c == 'Y' || c == 'y'; }

// The stored date, or the empty string for the empty (or unreadable) date.
std::string stored_date(std::string_view raw) {
  // from_dtos is given exactly eight bytes; a date field of another width reads as empty.
  DayNumber d = raw.size() == 8 ? date::from_dtos(raw) : kEmptyDate;
  return d == kEmptyDate ? std::string() : date::dtos(d);
}

// A number already written as STR(v, len, dec) would write it, right-aligned: the
// common case, copied without converting through a double.
bool store_plain_number(const FieldDesc& f, std::string_view t, char* out) {
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && t[i] == '-') {
    negative = true;
    ++i;
  }
  const size_t int_start = i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  const size_t int_digits = i - int_start;
  // Needs a digit before the point and no padding zeros: 0.5 passes, while .5 and 007 go the
  // general way.
  if (int_digits == 0 || (int_digits > 1 && t[int_start] == '0')) return false;
  size_t decimals = 0;
  if (i < t.size() && t[i] == '.') {
    ++i;
    const size_t frac_start = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    decimals = i - frac_start;
    if (decimals == 0) return false;
  }
  // The decimals must match the field exactly: for N 8,2 the text 12.50 is taken, but 12.5 is left
  // to the general path, which writes the missing zero.
  if (i != t.size() || decimals != static_cast<size_t>(f.dec) || t.size() > static_cast<size_t>(f.len)) return false;
  // A negative zero is written without its sign: leave it to the general path.
  if (negative && t.find_first_of("123456789") == std::string_view::npos) return false;
  // In a field of width 8, 12.50 goes to out + 3; the three bytes before it are not written and
  // rely on the caller having passed a blank field.
  std::memcpy(out + (static_cast<size_t>(f.len) - t.size()), t.data(), t.size());
  return true;
}

}  // namespace

void append_sdf_line(const std::vector<FieldDesc>& fields, const std::vector<int>& chosen, const char* record,
                     std::string& out) {
  for (int i : chosen) {
    const FieldDesc& f = fields[static_cast<size_t>(i)];
    std::string_view raw = field_bytes(f, record);
    switch (f.type) {
      case 'M': break;
      case 'D': {
        std::string d = stored_date(raw);
        out += d.empty() ? std::string(8, ' ') : d;
        break;
      }
      case 'L': out += logical_true(raw[0]) ? 'T' : 'F'; break;
      default: {
        // An index, not an iterator, because the append may move the buffer; only the bytes just
        // added have their NULs turned to blanks.
        const size_t at = out.size();
        out += raw;
        std::replace(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), '\0', ' ');
      }
    }
  }
}

void append_delimited_line(const std::vector<FieldDesc>& fields, const std::vector<int>& chosen, const char* record,
                           char quote, std::string& out) {
  bool first = true;
  for (int i : chosen) {
    const FieldDesc& f = fields[static_cast<size_t>(i)];
    // Skipped before the comma is written, so a memo field leaves no empty column, not even when
    // it is the first one chosen.
    if (f.type == 'M') continue;
    if (!first) out += ',';
    first = false;
    std::string_view raw = field_bytes(f, record);
    switch (f.type) {
      case 'C': {
        out += quote;
        std::string_view s = raw;
        while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
        const size_t at = out.size();
        out += s;
        std::replace(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), '\0', ' ');
        out += quote;
        break;
      }
      case 'N': {
        std::string_view s = trim(raw);
        // An empty number, or one stored as asterisks, goes out as zero with the field's decimals:
        // 0.00 for N 6,2.
        if (s.empty() || s.find('*') != std::string_view::npos) {
          std::string zero = number::str(0, f.len, f.dec);
          out += trim(zero);
        } else {
          out += s;
        }
        break;
      }
      case 'D': out += stored_date(raw); break;
      case 'L': out += logical_true(raw[0]) ? 'T' : 'F'; break;
      default: out += trim(raw);
    }
  }
}

void split_delimited(std::string_view line, char quote, std::vector<std::string_view>& out) {
  out.clear();
  size_t i = 0;
  for (;;) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i < line.size() && line[i] == quote) {
      size_t end = i + 1;
      for (;; ++end) {
        // A quote closes the value only at the end of the line or before a comma, with blanks
        // between allowed. In "a"b",1 the quote at index 2 is followed by b and kept; the one at
        // index 4 closes the value a"b.
        end = line.find(quote, end);
        if (end == std::string_view::npos || end + 1 == line.size()) break;
        size_t after = end + 1;
        while (after < line.size() && line[after] == ' ') ++after;
        if (after == line.size() || line[after] == ',') break;
      }
      if (end == std::string_view::npos) {
        // With no closing quote the rest of the line is the value, commas included.
        out.push_back(line.substr(i + 1));
        return;
      }
      out.push_back(line.substr(i + 1, end - i - 1));
      i = line.find(',', end + 1);
    } else {
      size_t end = line.find(',', i);
      out.push_back(line.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
      i = end;
    }
    if (i == std::string_view::npos) return;
    // Steps past the comma. When that was the last character the loop runs once more and adds an
    // empty value, so "1," gives two values.
    ++i;
  }
}

void store_text_value(const FieldDesc& f, std::string_view text, char* out) {
  const size_t width = static_cast<size_t>(f.len);
  switch (f.type) {
    case 'C': {
      const size_t n = std::min(width, text.size());
      std::memcpy(out, text.data(), n);
      return;
    }
    case 'N': {
      std::string_view t = trim(text);
      // Empty text leaves the field blank rather than zero; a plain number has already been copied
      // by the call.
      if (t.empty() || store_plain_number(f, t, out)) return;
      Value v = number::val(t);
      std::string s = number::str(v.number(), f.len, f.dec);
      // A result of another length or with asterisks did not fit the field; the check comes before
      // the copy, so a failure leaves out untouched.
      if (s.size() != width || s.find('*') != std::string::npos)
        throw RuntimeError(
            ErrorKind::FieldNumericOverflow,
            "APPEND FROM " + f.name + " _1: wider than N " + std::to_string(f.len) + "," + std::to_string(f.dec),
            {Value::chr(std::string(t))});
      std::memcpy(out, s.data(), width);
      return;
    }
    case 'D': {
      std::string_view t = trim(text);
      if (t.empty()) return;
      // Eight zeros are an empty date and leave the blanks; other text that is not eight long is
      // refused, such as 2024-01-05 with its ten characters.
      if (t.size() != 8 || t == "00000000") {
        if (t != "00000000")
          throw RuntimeError(ErrorKind::TypeMismatch, "APPEND FROM " + f.name + " _1", {Value::chr(std::string(t))});
        return;
      }
      // Writing the date back must give the same text, which refuses anything from_dtos reads as
      // some other day.
      if (date::from_dtos(t) == kEmptyDate || date::dtos(date::from_dtos(t)) != t)
        throw RuntimeError(ErrorKind::TypeMismatch, "APPEND FROM " + f.name + " _1", {Value::chr(std::string(t))});
      std::memcpy(out, t.data(), 8);
      return;
    }
    case 'L': {
      std::string_view t = trim(text);
      if (t.empty()) return;
      out[0] = logical_true(t[0]) ? 'T' : 'F';
      return;
    }
    default: return;
  }
}

// ---- files ----

std::string temp_sibling(const std::string& path) {
  // The work file stays in the target's directory, so the later rename does not leave it: /d/a.txt
  // gives /d/~a.txt and a.txt gives ~a.txt.
  size_t slash = path.find_last_of('/');
  size_t at = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, at) + "~" + path.substr(at);
}

TextLines::TextLines(io::FileIO& io, const std::string& path, uint64_t limit) : io_(io), path_(path), limit_(limit) {
  io::Status st = io_.open(path, io::kRead, h_);
  if (!st.ok()) throw RuntimeError(ErrorKind::OpenError).with_subject(path).with_os_error(st.err);
}

TextLines::~TextLines() {
  if (h_ != io::kNoHandle) io_.close(h_);
}

bool TextLines::fill() {
  if (at_end_) return false;
  // Drops the lines already handed out, which ends the life of views into buf_; an unfinished line
  // moves to the front and the new block joins it.
  buf_.erase(0, pos_);
  pos_ = 0;
  const size_t had = buf_.size();
  // The inner min keeps the unsigned subtraction from wrapping. With a limit of 5 MB and full
  // reads, the calls ask for 4 MB, 1 MB and then nothing, which marks the end.
  const size_t want = static_cast<size_t>(std::min<uint64_t>(kBlock, limit_ - std::min(limit_, file_off_)));
  buf_.resize(had + want);
  size_t got = 0;
  io::Status st = want == 0 ? io::Status{} : io_.read_at(h_, buf_.data() + had, want, file_off_, got);
  if (!st.ok()) throw RuntimeError(ErrorKind::OpenError, "read").with_subject(path_).with_os_error(st.err);
  buf_.resize(had + got);
  file_off_ += got;
  // A short read does not end the file; a read of no bytes does.
  if (got == 0) at_end_ = true;
  // The end-of-text mark: nothing after it is read.
  size_t eof = buf_.find('\x1a', had);
  if (eof != std::string::npos) {
    buf_.resize(eof);
    at_end_ = true;
  }
  return got != 0 || had != buf_.size();
}

bool TextLines::next(std::string_view& line) {
  for (;;) {
    size_t nl = buf_.find('\n', pos_);
    if (nl != std::string::npos) {
      line = std::string_view(buf_).substr(pos_, nl - pos_);
      pos_ = nl + 1;
      break;
    }
    if (!at_end_) {
      if (buf_.size() - pos_ > kLongestLine) {
        cut_long_line(line);
        break;
      }
      fill();
      continue;
    }
    if (pos_ >= buf_.size()) return false;
    line = std::string_view(buf_).substr(pos_);  // a last line without its end
    pos_ = buf_.size();
    break;
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  ++line_no_;
  return true;
}

void TextLines::cut_long_line(std::string_view& line) {
  // Copied out first, because the fill() calls below erase the buffered head while the caller
  // still needs it.
  long_line_.assign(buf_, pos_, kLongestLine);
  // What is buffered holds no line end: the rest of the line is read and dropped.
  pos_ = buf_.size();
  while (fill()) {
    const size_t nl = buf_.find('\n', pos_);
    if (nl != std::string::npos) {
      pos_ = nl + 1;
      break;
    }
    // Marks the whole block as used, so the next fill() drops it and the skipped part does not
    // pile up in memory.
    pos_ = buf_.size();
  }
  line = long_line_;
}

TextOutput::TextOutput(io::FileIO& io, const std::string& path) : io_(io), path_(path), temp_(temp_sibling(path)) {
  io::Status st = io_.open(temp_, io::kWrite | io::kCreate | io::kTruncate, h_);
  if (!st.ok()) throw RuntimeError(ErrorKind::OpenError, "create").with_subject(path_).with_os_error(st.err);
  buf_.reserve(kBlock + 65536);
}

TextOutput::~TextOutput() {
  if (h_ != io::kNoHandle) io_.close(h_);
  if (!done_) io_.remove(temp_);
}

void TextOutput::flush() {
  if (buf_.empty()) return;
  io::Status st = io_.write_at(h_, buf_.data(), buf_.size(), off_);
  if (!st.ok()) throw RuntimeError(ErrorKind::OpenError, "write").with_subject(path_).with_os_error(st.err);
  off_ += buf_.size();
  buf_.clear();
}

void TextOutput::maybe_flush() {
  if (buf_.size() >= kBlock) flush();
}

void TextOutput::finish() {
  flush();
  // Synced before the rename, so the target's name is not given to a file whose bytes may still be
  // lost. A failed sync skips the rename, and the destructor removes the temporary file.
  io::Status st = io_.sync(h_);
  io_.close(h_);
  // Keeps the destructor from closing the handle twice, also when the rename below fails.
  h_ = io::kNoHandle;
  if (st.ok()) st = io_.rename(temp_, path_);
  if (!st.ok()) throw RuntimeError(ErrorKind::OpenError, "write").with_subject(path_).with_os_error(st.err);
  done_ = true;
}

}  // namespace kova::table
