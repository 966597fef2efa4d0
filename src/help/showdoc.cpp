// SHOWDOC: opening the manual, the paging loop over its keys, the key box, and
// leaving with the help text editor told what to do next.
#include "help/showdoc.h"

#include <algorithm>

#include "help/help_table.h"
#include "help/manual_blocks.h"
#include "help/viewer.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_screen.h"

namespace kova::help {
namespace {

constexpr double kIdleSeconds = 300;
constexpr double kKeyBoxSeconds = 30;
constexpr int64_t kPageBack = 2048;

struct Text {
  int row, col;
  const char* text;
};

// The key box's lines under its first, and what stands out in them: the key names and
// three example search texts.
constexpr Text kKeyBoxLines[] = {
    {8, 5, "as followed:"},
    {10, 11, "Esc        Exit"},
    {11, 11, "F5         Find a string. This search is not case sensitive"},
    {12, 11, "           Examples:"},
    {15, 11, "Home       Return to the beginning of the document"},
    {16, 11, "End        Go to the bottom of the document"},
    {17, 11, "PgUp       Page up "},
    {19, 11, "Any other key moves acts like PgDn (page down)"},
};
constexpr Text kKeyBoxMarks[] = {
    {10, 11, "Esc"},  {11, 11, "F5"},       {15, 11, "Home"},         {16, 11, "End"},
    {17, 11, "PgUp"}, {12, 36, "PAGE: 50"}, {13, 36, "INTRODUCTION"}, {14, 36, "REPORTS"},
};

std::string manual_name(Runtime& rt) {
  const Value* v = rt.vars.find("D_MODULE");
  return shell::alltrim(v && v->is_text() ? v->text() : std::string()) + ".DOC";
}

std::string tabs_as_blanks(const std::string& block) {
  std::string out;
  out.reserve(block.size());
  for (char c : block) {
    if (c == '\t') {
      out.append(8, ' ');
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string Viewer::read_block() { return rt_.handles.fread(handle_, doc::kBlock); }
int64_t Viewer::position() { return rt_.handles.fseek(handle_, 0, 1); }
void Viewer::seek(int64_t pos) { rt_.handles.fseek(handle_, std::max<int64_t>(pos, 0), 0); }

// CLEAR leaves the pending input fields alone: they belong to the READ that help
// was called from, which must go on when help returns.
void Viewer::clear_all() { rt_.screen.clear(); }

void Viewer::status_line() {
  const int row = rt_.screen.row(), col = rt_.screen.col();
  shell::use_colour(rt_, "INVERSE1");
  rt_.screen.clear_to_end_of_row(0, 0);
  rt_.screen.say(0, 0, " Esc (Exit)   F1 (Help)   F5 (Find)   PgUp/PgDn");
  rt_.screen.set_pos(row, col);
  shell::use_colour(rt_, "CYAN");
}

void Viewer::show(const std::string& block) {
  rt_.out.qqout({Value::chr(tabs_as_blanks(block))});
  status_line();
}

void Viewer::move(int64_t pos, int row, bool one_more) {
  seek(pos);
  clear_all();
  bool full = true;
  for (int looked_at = rt_.screen.row(); full && looked_at < row;) {
    const int before = rt_.screen.row();
    const std::string block = read_block();
    show(block);
    full = block.size() == doc::kBlock;
    looked_at = one_more ? before : rt_.screen.row();
  }
}

void Viewer::show_end() {
  const int64_t end = position();
  const int64_t start = std::max<int64_t>(0, end - static_cast<int64_t>(doc::kBlock));
  seek(start);
  const std::string last = rt_.handles.fread(handle_, static_cast<size_t>(end - start));
  clear_all();
  rt_.screen.set_pos(0, 0);
  rt_.out.qqout({Value::chr(tabs_as_blanks(last))});
  shell::use_colour(rt_, "BINVERSE2");
  rt_.out.qqout({Value::chr(" End or Beginning of File! ")});
  shell::use_colour(rt_, "CYAN");
}

void Viewer::key_box() {
  const std::string under = rt_.screen.save(6, 2, 22, 77);
  const int row = rt_.screen.row(), col = rt_.screen.col();
  shell::use_colour(rt_, "INVERSE1");
  rt_.screen.clear_rect(6, 2, 22, 77);
  rt_.screen.box(6, 2, 22, 77, BoxLine::Double);
  rt_.screen.set_cursor(true);
  const Value* module = rt_.vars.find("D_MODULE");
  rt_.screen.say(7, 5,
                 "While viewing the document for " + shell::alltrim(module && module->is_text() ? module->text() : "") +
                     " the keyboard is configured");
  for (const Text& t : kKeyBoxLines) rt_.screen.say(t.row, t.col, t.text);
  shell::use_colour(rt_, "INVERSE");
  for (const Text& t : kKeyBoxMarks) rt_.screen.say(t.row, t.col, t.text);
  shell::use_colour(rt_, "BINVERSE");
  shell::center1(rt_, "Press any key to continue...", 21);
  rt_.keys.inkey(kKeyBoxSeconds);
  shell::use_colour(rt_, "CYAN");
  rt_.screen.restore(6, 2, 22, 77, under);
  rt_.screen.set_pos(row, col);
}

void Viewer::run() {
  move(0, 7, true);
  for (;;) {
    const std::string block = read_block();
    if (block.size() < doc::kBlock) {
      show_end();
    } else {
      show(block);
    }
    const int key = rt_.keys.inkey(kIdleSeconds);
    if (key == key::kEsc || key == 0) return;
    if (key == key::kHome) {
      move(0, 8);
    } else if (key == key::kEnd) {
      // Nothing shown here: the Enter makes the loop show the last block and the notice.
      move(rt_.handles.fseek(handle_, 0, 2) - static_cast<int64_t>(doc::kBlock), 0);
      rt_.keys.keyboard(std::string(1, static_cast<char>(key::kEnter)));
    } else if (key == key::kPgUp) {
      move(position() - kPageBack, 7);
    } else if (key == key::kF1) {
      key_box();
    } else if (key == key::kF5) {
      if (!chapters_and_find()) return;
    }
  }
}

void showdoc(Runtime& rt) {
  ProcFrame frame(rt, "SHOWDOC");
  const std::string whole = rt.screen.save();
  rt.keys.set_key(key::kF1, {});
  rt.screen.set_cursor(false);
  shell::use_colour(rt, "CYAN");
  rt.screen.clear();

  const std::string name = manual_name(rt);
  // Opened for reading only: the viewer writes nothing, and a manual installed
  // read-only is shown all the same.
  const int handle = rt.files.file(name) ? rt.handles.fopen(name, 0) : -1;
  if (handle >= 0) {
    struct Close {
      Runtime& rt;
      int handle;
      ~Close() { rt.handles.fclose(handle); }
    } close{rt, handle};
    Viewer(rt, handle).run();
  }

  rt.screen.restore(whole);
  rt.keys.keyboard(std::string{static_cast<char>(key::kLeft), static_cast<char>(key::kRight)});
  shell::use_colour(rt, "WHITE");
  rt.screen.set_cursor(true);
  rt.keys.set_key(key::kF1, showdoc_key(rt));
  // With no help text saved for the prompt, the empty editor closes too.
  if (rt.db.used(kHelpArea) && help_text(rt).empty()) rt.keys.keyboard(std::string(1, static_cast<char>(key::kEsc)));
}

Keyboard::KeyProc showdoc_key(Runtime& rt) {
  return [&rt](const std::string&, int, const std::string&) { showdoc(rt); };
}

}  // namespace kova::help
