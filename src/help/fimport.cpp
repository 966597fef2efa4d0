// FIMPORT: the file-name prompt, the three refusals with their tones, and the text
// read in 512-byte pieces up to a NUL or the end and queued in one step.
#include "help/fimport.h"

#include <string>

#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "shell/colorset.h"
#include "shell/helpers.h"
#include "shell/helpers_files.h"

namespace kova::help {
namespace {

constexpr int kTop = 12, kBottom = 15;
constexpr size_t kPiece = 512;
constexpr double kRefusalSeconds = 3;

// The memo editor takes these as editing keys (Home, PgDn, Right, End, Del).
bool has_editing_key(const std::string& piece) {
  return piece.find_first_of(std::string("\x01\x03\x04\x06\x07")) != std::string::npos;
}

// A refusal on row 14 in blinking red with its two tones, shown up to 3 seconds.
void refuse(Runtime& rt, const char* text, double first_hz, double first_ticks, double second_hz, double second_ticks) {
  rt.screen.clear_rect(14, 5, 14, 78);
  shell::use_colour(rt, "RBLINK");
  rt.screen.say(14, 5, text);
  shell::ttone(rt, first_hz, first_ticks);
  shell::ttone(rt, second_hz, second_ticks);
  rt.keys.inkey(kRefusalSeconds);
}

// A file that exists: its size, the open, the test for editing keys and the queue.
void merge(Runtime& rt, const std::string& name) {
  if (shell::filesz(rt, name) > kImportLimit) {
    refuse(rt, "File exceeds limit of 32K...", 2323, 2, 3432, 3);
    return;
  }
  const int handle = rt.handles.fopen(name, 0);
  if (handle < 0) {
    // A name that matched through a mask, a file that went away after the size was
    // taken or one we may not read: said, rather than nothing happening.
    refuse(rt, "File cannot be read...", 3432, 3, 2323, 2);
    return;
  }
  std::string piece = rt.handles.freadstr(handle, kPiece);
  if (has_editing_key(piece)) {
    refuse(rt, "Not a Text File, or contains control characters...", 3432, 3, 2323, 2);
  } else {
    rt.gets.set_read_insert(true);
    std::string text = piece;
    // A piece cut short by a NUL or by the end of the file ends the text.
    while (piece.size() == kPiece) {
      piece = rt.handles.freadstr(handle, kPiece);
      text += piece;
    }
    rt.keys.keyboard(text);
  }
  rt.handles.fclose(handle);
}

}  // namespace

void fimport(Runtime& rt) {
  ProcFrame frame(rt, "FIMPORT");
  const int cursor_row = rt.screen.row(), cursor_col = rt.screen.col();
  rt.keys.set_key(key::kF2, {});  // no import inside an import
  const std::string under = rt.screen.save(kTop, 0, kBottom, 79);
  const std::string colours = rt.screen.setcolor();

  shell::use_colour(rt, "INVERSE");
  rt.screen.clear_rect(kTop, 0, kBottom, 79);
  rt.screen.box(kTop, 0, kBottom, 79);
  rt.screen.say(13, 5, "This routine will merge a text file with your current file/memo/mail.");
  rt.vars.declare_private("TFILE", Value::chr(std::string(50, ' ')));
  rt.at_say_get(14, 5, "Enter FILE NAME: ", "TFILE");
  const ReadResult read = rt.read();
  const std::string name = shell::alltrim(rt.vars.text_of("TFILE"));

  if (!read.escaped && read.last_key != key::kEsc && !name.empty()) {
    if (!rt.files.file(name)) {
      refuse(rt, "File not found...", 3432, 3, 2323, 2);
    } else {
      merge(rt, name);
    }
  }

  rt.screen.setcolor(colours);
  rt.screen.restore(kTop, 0, kBottom, 79, under);
  rt.keys.set_key(key::kF2, fimport_key(rt));
  rt.screen.set_pos(cursor_row, cursor_col);
}

Keyboard::KeyProc fimport_key(Runtime& rt) {
  return [&rt](const std::string&, int, const std::string&) { fimport(rt); };
}

}  // namespace kova::help
