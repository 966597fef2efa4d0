// F5 in the manual viewer: the chapter list, built once per help call from the table
// of contents, and the find of a typed text or a chapter's heading mark.
#include <algorithm>

#include "help/manual_blocks.h"
#include "help/viewer.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_screen.h"

namespace kova::help {
namespace {

constexpr std::string_view kContents = "TABLE OF CONTENTS";
constexpr size_t kContentsRead = 12000;
// After the block holding the phrase: back to 78 bytes past that block's start.
constexpr int64_t kBackToContents = 434;
constexpr char kChapterMark = '\xFE';

bool list_built(Runtime& rt) {
  const Value* built = rt.vars.find("CC_HELP");
  const Value* list = rt.vars.find("ARRHELP");
  return built && built->is_logic() && built->truth() && list && list->is_array();
}

// CC_HELP and ARRHELP belong to the help call; a viewer run on its own keeps them
// in its own frame.
void keep_list(Runtime& rt, const std::vector<std::string>& lines) {
  auto list = std::make_shared<Array>();
  for (const std::string& line : lines) list->push_back(Value::chr(line));
  if (!rt.vars.find("CC_HELP")) rt.vars.declare_private("CC_HELP");
  if (!rt.vars.find("ARRHELP")) rt.vars.declare_private("ARRHELP");
  rt.vars.set("CC_HELP", Value::logic(true));
  rt.vars.set("ARRHELP", Value::array(list));
}

}  // namespace

void Viewer::build_chapter_list() {
  find_text_ = std::string(kContents);
  seek(0);
  std::string contents;
  if (auto found = doc::scan(rt_.handles, handle_, kContents)) {
    seek(position() - kBackToContents);
    std::string text = rt_.handles.fread(handle_, kContentsRead);
    size_t at = doc::upper(text).find(kContents);
    if (at == std::string::npos) {
      // The phrase lies in the first 78 bytes of its block: read from the block.
      seek(found->block_start);
      text = rt_.handles.fread(handle_, kContentsRead);
      at = doc::upper(text).find(kContents);
    }
    if (at != std::string::npos) {
      contents = text.substr(at);
      contents.erase(contents.find_last_not_of(' ') + 1);
    }
  }
  // Without a table of contents the list holds only the find line.
  keep_list(rt_, doc::chapter_list(contents));
}

void Viewer::search(int64_t back_to) {
  const std::string under = rt_.screen.save(12, 35, 14, 46);
  shell::use_colour(rt_, "BINVERSE2");
  rt_.screen.clear_rect(12, 35, 14, 46);
  rt_.screen.box(12, 35, 14, 46, BoxLine::Double);
  rt_.screen.say(13, 36, "Searching!");
  shell::use_colour(rt_, "CYAN");

  const std::string needle = doc::upper(find_text_);
  auto found = doc::scan(rt_.handles, handle_, needle);
  if (!found) {
    seek(0);
    found = doc::scan(rt_.handles, handle_, needle, back_to);
  }
  if (!found) {
    rt_.screen.restore(12, 35, 14, 46, under);
    seek(back_to);
    return;
  }
  clear_all();
  status_line();
  rt_.screen.clear_to_end_of_row(1, 0);
  rt_.screen.set_pos(1, 0);
  show(found->block);
}

bool Viewer::chapters_and_find() {
  const std::string under = rt_.screen.save(3, 0, 21, 79);
  const int row = rt_.screen.row(), col = rt_.screen.col();
  shell::use_colour(rt_, "BLUE");
  rt_.screen.clear_rect(3, 7, 21, 72);
  rt_.screen.box(3, 7, 21, 72, BoxLine::Double);
  shell::use_colour(rt_, "INVERSE");
  shell::center1(rt_, "[ Select Chapter or Find A String ]", 3);
  shell::use_colour(rt_, "RBLINK");
  rt_.screen.say(13, 35, "Standby!");

  const int64_t xh = position();
  seek(0);
  if (!list_built(rt_)) build_chapter_list();
  seek(0);

  rt_.screen.set_cursor(false);
  shell::use_colour(rt_, "WHITE");
  AchoiceArgs list;
  list.top = 4, list.left = 9, list.bottom = 20, list.right = 70;
  list.items = rt_.vars.find("ARRHELP")->array_ptr();
  const int choice = rt_.achoice(list);
  shell::use_colour(rt_, "CYAN");
  if (choice == 0) {
    rt_.screen.restore(3, 0, 21, 79, under);
    return false;
  }

  if (choice == 1) {
    rt_.vars.declare_private("BUFFER1", Value::chr(shell::pad(find_text_, 30)));
    rt_.screen.set_cursor(true);
    rt_.screen.say(4, 5, std::string(72, ' '));
    // In upper case; the first key typed replaces the text offered (the last one
    // found, or TABLE OF CONTENTS), which Enter alone looks for again.
    GetOptions upper_case;
    upper_case.picture = "@K " + std::string(30, '!');
    rt_.at_say_get(4, 5, "Find String: ", "BUFFER1", upper_case);
    rt_.read();
    const Value* typed = rt_.vars.find("BUFFER1");
    find_text_ = typed && typed->is_text() ? typed->text() : std::string();
    seek(xh);
  } else {
    const Value& entry = (*list.items)[static_cast<size_t>(choice - 1)];
    find_text_ = std::string(1, kChapterMark) + " " + (entry.is_text() ? entry.text() : std::string());
  }

  rt_.screen.set_cursor(false);
  shell::use_colour(rt_, "CYAN");
  rt_.screen.restore(3, 0, 21, 79, under);
  find_text_ = shell::alltrim(find_text_);
  rt_.screen.set_pos(row, col);
  if (rt_.keys.lastkey() != key::kEsc && !find_text_.empty()) search(xh);
  return true;
}

}  // namespace kova::help
