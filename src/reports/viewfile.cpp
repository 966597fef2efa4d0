// The report viewer: the line table is built in the current work area from the file
// (APPEND FROM ... SDF), then every key of the table below acts on the top line NUM2
// and the first column NUM1.
#include "reports/viewfile.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "reports/view_work_files.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "services/table/copy_append.h"
#include "services/table/structure.h"
#include "services/value/number.h"
#include "services/value/picture.h"
#include "shell/colorset.h"
#include "shell/helpers.h"

namespace kova::reports {

namespace {

constexpr int kRows = 23;  // rows 1 to 23 show lines
constexpr int kPage = 22;  // PgUp / PgDn step
constexpr int kColumnStep = 20;
constexpr int kLastFirstColumn = 81;
constexpr int kSearchWidth = 15;
constexpr uint32_t kSearchReach = 1000000;
constexpr int kAltF = 289, kAltR = 275;

std::string size_text(uint64_t size, std::string_view pic) {
  return shell::alltrim(picture::transform(Value::num(static_cast<double>(size), 0), pic));
}

std::string line_at(Runtime& rt, uint32_t n) {
  table::Area& a = rt.db.current();
  a.go_to(n);
  const FieldRef f = rt.db.find_field(rt.db.selected(), "LINE");
  const Value v = rt.db.field_value(f);
  return v.is_text() ? v.text() : std::string();
}

void write_line(Runtime& rt, int row, uint32_t n, int first_col) {
  rt.screen.say(row, 0, view_columns(line_at(rt, n), first_col));
}

bool load_failed(Runtime& rt) {
  shell::use_colour(rt, "WBLINK");
  rt.screen.say(24, 11, "Having Problem Loading This File!");
  shell::ttone(rt, 2323, 2);
  // The caller restores its screen at once: the message stays until a key or for
  // three seconds, so that it can be read.
  rt.keys.inkey(3);
  return false;
}

// The line table in the current work area, filled from the first `size` bytes of the
// file; its line count, or -1 when the file could not be read into it.
int64_t build_line_table(Runtime& rt, const ViewWorkFiles& work, const std::string& file_path, uint64_t size) {
  table::Workspace& ws = rt.db;
  ws.close_current();
  try {
    if (!table::create_structure_table(ws, rt.host_path(work.structure), true)) return -1;
    table::Area& st = ws.current();
    st.append_blank();
    st.replace({{"FIELD_NAME", Value::chr("LINE")},
                {"FIELD_TYPE", Value::chr("C")},
                {"FIELD_LEN", Value::num(kViewLineWidth, 0)},
                {"FIELD_DEC", Value::num(0, 0)}});
    ws.close_current();
    table::create_from(ws, rt.host_path(work.lines), rt.host_path(work.structure));
    table::UseOptions opts;
    opts.exclusive = true;
    if (!ws.use(rt.host_path(work.lines), opts)) return -1;
    table::AppendOptions sdf;
    sdf.form = table::DataForm::Sdf;
    sdf.name_as_given = true;
    // A file still being written is shown as it was when it was measured: the size
    // on the screen, never a line that was only partly there when reading reached it.
    sdf.text_limit = size;
    table::append_from(ws, file_path, sdf);
    return ws.current().lastrec();
  } catch (const RuntimeError&) {
    ws.close_current();
    return -1;
  }
}

class Viewer {
 public:
  Viewer(Runtime& rt, uint32_t lines) : rt_(rt), num_(lines) {}

  void run() {
    showlins(rt_, top_, col_);
    for (;;) {
      shell::use_colour(rt_, "INVERSE2");
      rt_.screen.say(0, 66, number::str(top_, 6, 0));
      shell::use_colour(rt_, "WHITE");
      const int k = rt_.keys.inkey(0.0);
      switch (k) {
        case key::kRight:
          if (col_ < kLastFirstColumn) {
            col_ += kColumnStep;
            paint();
          }
          break;
        case key::kLeft:
          if (col_ >= 21) {
            col_ -= kColumnStep;
            paint();
          }
          break;
        case key::kHome:
          top_ = 1;
          paint();
          break;
        case key::kEnd:
          // The last 23 lines; a file of one page or less from its first line.
          top_ = num_ > static_cast<uint32_t>(kPage) ? num_ - kPage : 1;
          paint();
          break;
        case key::kPgDn:
          top_ = top_ + kPage <= num_ ? top_ + kPage : num_;
          paint();
          break;
        case key::kPgUp:
          top_ = top_ > static_cast<uint32_t>(kPage) ? top_ - kPage : 1;
          paint();
          break;
        case key::kUp: scroll_up(); break;
        case key::kDown: scroll_down(); break;
        case key::kF1: rt_.keys.call_bound(key::kF1, "VIEWRPT", "XXX"); break;
        case kAltF: search(); break;
        case kAltR: repeat_search(); break;
        case key::kEsc: return;
        default: break;
      }
    }
  }

 private:
  void paint() { showlins(rt_, std::max<uint32_t>(top_, 1), col_); }

  void scroll_up() {
    if (top_ <= 1) return;
    rt_.screen.scroll(1, 0, kRows, 79, -1);
    --top_;
    write_line(rt_, 1, top_, col_);
  }
  void scroll_down() {
    if (top_ + kPage >= num_) return;
    rt_.screen.scroll(1, 0, kRows, 79, 1);
    ++top_;
    write_line(rt_, kRows, top_ + kPage, col_);
  }

  std::string search_text() {
    const Value* v = rt_.vars.find("XTEMP");
    return v != nullptr && v->is_text() ? v->text() : std::string();
  }
  // The first line from `from` on that holds the text, within the search's reach.
  uint32_t find(uint32_t from, const std::string& text) {
    const uint32_t last = std::min<uint64_t>(num_, static_cast<uint64_t>(from) + kSearchReach - 1);
    for (uint32_t n = from; n <= last && n >= 1; ++n)
      if (line_at(rt_, n).find(text) != std::string::npos) return n;
    return 0;
  }

  void not_found(const std::string& text) {
    rt_.screen.say(14, 10, std::string(65, ' '));
    rt_.screen.say(14, 10, text + " could not be found!");
    rt_.keys.inkey(5);
  }

  void open_box() {
    box_ = rt_.screen.save(13, 1, 15, 78);
    shell::use_colour(rt_, "BLUE");
    rt_.screen.clear_rect(13, 1, 15, 78);
    rt_.screen.box(13, 1, 15, 78, BoxLine::Double);
    shell::use_colour(rt_, "WHITE");
  }
  void close_box() {
    rt_.screen.restore(13, 1, 15, 78, box_);
    shell::use_colour(rt_, "WHITE");
  }

  void search() {
    const uint32_t remembered = top_;
    open_box();
    rt_.vars.set("XTEMP", Value::chr(shell::pad(search_text(), kSearchWidth)));
    rt_.screen.set_cursor(true);
    // The last search text is offered: Enter looks for it again, and the first key
    // typed starts a new one instead of mixing with it.
    GetOptions replace_on_first_key;
    replace_on_first_key.picture = "@K";
    rt_.at_say_get(14, 10, "Enter Search String: ", "XTEMP", replace_on_first_key);
    const ReadResult r = rt_.read();
    rt_.screen.set_cursor(false);
    std::string text = search_text();
    text.erase(text.find_last_not_of(' ') + 1);
    rt_.vars.set("XTEMP", Value::chr(text));
    // Esc leaves the search, as it leaves any other question.
    if (!(r.escaped || r.last_key == key::kEsc)) {
      if (const uint32_t at = find(top_, text)) {
        top_ = at;
      } else {
        not_found(text);
        top_ = remembered;
      }
    }
    close_box();
    paint();
  }

  void repeat_search() {
    const std::string text = search_text();
    if (text.empty()) return;
    if (const uint32_t at = find(top_ + 1, text)) {
      top_ = at;
      paint();
      return;
    }
    open_box();
    not_found(text);
    close_box();
  }

  Runtime& rt_;
  const uint32_t num_;
  uint32_t top_ = 1;
  int col_ = 1;
  std::string box_;
};

}  // namespace

std::string view_columns(std::string_view line, int first_col) {
  std::string expanded;
  expanded.reserve(line.size());
  for (char c : line) {
    if (c == '\t')
      expanded.append(8 - expanded.size() % 8, ' ');
    else
      expanded += c;
  }
  const size_t from = static_cast<size_t>(std::max(first_col, 1) - 1);
  if (from >= expanded.size()) return {};
  return expanded.substr(from, 79);
}

void showlins(Runtime& rt, uint32_t top, int first_col) {
  rt.screen.clear_rect(1, 0, kRows, 79);
  const uint32_t count = rt.db.current().lastrec();
  for (int row = 1; row <= kRows && top <= count; ++row, ++top) write_line(rt, row, top, first_col);
}

bool viewfile(Runtime& rt, std::string_view file_name) {
  ProcFrame frame(rt, "VIEWFILE");
  rt.vars.declare_private("XTEMP");
  rt.vars.set("XTEMP", Value::chr(""));
  Screen& s = rt.screen;
  s.set_cursor(false);
  shell::use_colour(rt, "RBLINK");
  s.clear_to_end_of_row(24, 0);
  s.say(24, 0, "Standby");
  const std::string name(file_name);
  // FILESZ's "no such file" is a size a report file may well have: the size of the
  // file found is taken instead.
  const std::optional<files::DirMatch> found = rt.files.first_match(name);
  const uint64_t size = found ? found->size : 0;
  if (size == 0) return load_failed(rt);
  shell::use_colour(rt, "RED");
  s.say(24, 11, "While I Load This File!      Size:");
  shell::use_colour(rt, "WHITE");
  s.say(24, 46, size_text(size, "999,999,999") + " Bytes");
  rt.os.terminal.present();

  ViewWorkFiles work;
  if (!claim_view_work_files(rt, work)) return false;
  std::string path;
  files::HostName host;
  if (rt.names.resolve(name, host).ok()) path = host.path;
  const int64_t lines = path.empty() ? -1 : build_line_table(rt, work, path, size);
  if (lines <= 0) {
    rt.db.close_current();
    release_view_work_files(rt, work);
    return load_failed(rt);
  }
  shell::use_colour(rt, "WHITE");

  shell::use_colour(rt, "INVERSE1");
  s.clear_to_end_of_row(24, 0);
  // As wide a picture as the loading line's: a report of ten million bytes or more
  // shows its size, not a row of stars (leading blanks are removed either way).
  s.say(24, 0,
        "Esc (Exit)   F1 (Help)  Alt F (Search)   Alt R (Repeat Search)  (" + size_text(size, "999,999,999") + ")");
  shell::use_colour(rt, "INVERSE");
  s.say(24, 0, "Esc");
  s.say(24, 13, "F1");
  s.say(24, 24, "Alt F");
  s.say(24, 41, "Alt R");
  shell::use_colour(rt, "INVERSE2");
  s.clear_to_end_of_row(0, 0);
  std::string shown = shell::pad(name, 12);
  for (char& c : shown) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  s.say(0, 0, " KOVA Report Viewer     Report: " + shown);
  s.say(0, 60, "Line: ");
  shell::use_colour(rt, "WHITE");

  try {
    Viewer(rt, static_cast<uint32_t>(lines)).run();
  } catch (...) {
    rt.db.close_all();
    release_view_work_files(rt, work);
    throw;
  }
  rt.out.set_alternate_file("");
  rt.db.close_all();
  release_view_work_files(rt, work);
  return true;
}

}  // namespace kova::reports
