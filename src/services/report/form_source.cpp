// Reading the readable form source: keys are looked up without regard to case and
// blanks; the last "column" line opened the section that column keys fill.
#include "services/report/form_source.h"

#include <cctype>
#include <charconv>

namespace kova::report {

namespace {

// The result is a view into the argument, so it is good only while those characters live. "\r" is
// cut at the back alone, which lets lines ending in CR LF read like the others.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// "New Page  per group" -> "newpagepergroup".
std::string key_of(std::string_view s) {
  std::string k;
  // std::tolower is defined only for unsigned char values and EOF, so a byte above 127 has to be
  // cast first.
  for (char c : s)
    if (c != ' ' && c != '\t') k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

class Reader {
 public:
  explicit Reader(int line) : line_(line) {}

  [[noreturn]] void fail(const std::string& what) const {
    throw FormSourceError("line " + std::to_string(line_) + ": " + what);
  }
  // The whole text must be digits: "12x" stops before its end, an empty value gives an error code,
  // and "-1" parses but falls to the range test, as 65536 does.
  int number(std::string_view v) const {
    int n = -1;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc{} || end != v.data() + v.size() || n < 0 || n > 65535)
      fail("\"" + std::string(v) + "\" is not a number from 0 to 65535");
    return n;
  }
  bool yes_no(std::string_view v) const {
    const std::string k = key_of(v);
    if (k == "yes" || k == "y") return true;
    if (k == "no" || k == "n") return false;
    fail("\"" + std::string(v) + "\" is not yes or no");
  }

 private:
  int line_;
};

// Changes one bit and keeps the rest: with options 5, turning bit 4 off gives 5 & ~4 = 1.
void set_option(Form& f, uint8_t bit, bool on) {
  f.options = static_cast<uint8_t>(on ? f.options | bit : f.options & ~bit);
}

// Expects a key already passed through key_of(). False means only that the key is unknown; a bad
// value throws through `r`. A key given twice keeps its last value.
bool page_key(Form& f, const std::string& key, std::string_view v, const Reader& r) {
  if (key == "title")
    f.title = v;
  else if (key == "group")
    f.group = v;
  else if (key == "groupheading")
    f.group_heading = v;
  else if (key == "subgroup")
    f.subgroup = v;
  else if (key == "subgroupheading")
    f.subgroup_heading = v;
  else if (key == "pagewidth")
    f.page_width = r.number(v);
  else if (key == "linesperpage")
    f.lines_per_page = r.number(v);
  else if (key == "leftmargin")
    f.left_margin = r.number(v);
  else if (key == "rightmargin")
    f.right_margin = r.number(v);
  else if (key == "doublespacing")
    f.double_space = r.yes_no(v);
  else if (key == "summary")
    f.summary = r.yes_no(v);
  else if (key == "newpagepergroup")
    f.page_per_group = r.yes_no(v);
  else if (key == "noejectbefore")
    set_option(f, kNoEjectBefore, r.yes_no(v));
  else if (key == "ejectafter")
    set_option(f, kEjectAfter, r.yes_no(v));
  else if (key == "plain")
    set_option(f, kPlainPage, r.yes_no(v));
  else
    return false;
  return true;
}

bool column_key(FormColumn& c, const std::string& key, std::string_view v, const Reader& r) {
  if (key == "contents")
    c.contents = v;
  else if (key == "heading")
    c.heading = v;
  else if (key == "width")
    c.width = r.number(v);
  else if (key == "decimals")
    c.decimals = r.number(v);
  else if (key == "total")
    c.total = r.yes_no(v);
  else
    return false;
  return true;
}

// A column starts with a default width, so the width itself cannot tell whether the source gave
// one; the flag does.
struct OpenColumn {
  int line = 0;
  bool has_width = false;
};

// Called once a section is over, so an error names the line of its "column" and not the line
// reached by then.
void check_column(const Form& f, const OpenColumn& open) {
  if (f.columns.empty()) return;
  const Reader r(open.line);
  if (f.columns.back().contents.empty()) r.fail("the column has no contents");
  if (!open.has_width) r.fail("the column has no width");
}

}  // namespace

Form parse_form_source(std::string_view source) {
  Form f;
  OpenColumn open;
  int line_no = 0;
  while (!source.empty()) {
    const size_t eol = source.find('\n');
    const std::string_view raw = source.substr(0, eol);
    // Without a final newline the last line takes all that remains, which ends the loop.
    source.remove_prefix(eol == std::string_view::npos ? source.size() : eol + 1);
    ++line_no;
    const std::string_view line = trimmed(raw);
    if (line.empty() || line.front() == '#') continue;
    const Reader r(line_no);
    if (key_of(line) == "column") {
      // This must come before emplace_back(), because it looks at the last column in the list.
      check_column(f, open);
      if (f.columns.size() == kMaxColumns) r.fail("more than 24 columns");
      f.columns.emplace_back();
      open = {line_no, false};
      continue;
    }
    // Only the first "=" splits the line, so "contents = A=B" gives the value "A=B".
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) r.fail("\"key = value\" or \"column\" expected");
    const std::string key = key_of(line.substr(0, eq));
    const std::string_view value = trimmed(line.substr(eq + 1));
    // No key belongs to both sets, so a page key after a "column" line falls through to page_key()
    // and still sets the page.
    if (!f.columns.empty() && column_key(f.columns.back(), key, value, r)) {
      if (key == "width") open.has_width = true;
      continue;
    }
    if (!page_key(f, key, value, r)) r.fail("unknown key \"" + std::string(trimmed(line.substr(0, eq))) + "\"");
  }
  // No "column" line follows the last section, so it is checked here.
  check_column(f, open);
  if (f.columns.empty()) throw FormSourceError("the form has no column");
  return f;
}

}  // namespace kova::report
