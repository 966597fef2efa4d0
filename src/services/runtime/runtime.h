// The Runtime: the one object every procedure receives. It owns the services'
// state (variables, functions, screen, keyboard, files, errors, running procedures)
// over a Platform that supplies the disk, the clock, the terminal and the environment.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "services/expr/context.h"
#include "services/expr/functions.h"
#include "services/files/clock.h"
#include "services/files/dos_files.h"
#include "services/files/dos_names.h"
#include "services/files/file_handles.h"
#include "services/files/hooked_io.h"
#include "services/files/io.h"
#include "services/forms/achoice.h"
#include "services/forms/dbedit.h"
#include "services/forms/gets.h"
#include "services/forms/memoedit.h"
#include "services/forms/menu.h"
#include "services/forms/read.h"
#include "services/keys/keyboard.h"
#include "services/print/output.h"
#include "services/print/tone.h"
#include "services/runtime/proc_stack.h"
#include "services/runtime/runtime_forms.h"
#include "services/screen/screen.h"
#include "services/screen/terminal.h"
#include "services/table/workspace.h"
#include "services/value/error_system.h"
#include "services/vars/vars.h"

namespace kova {

// What the host gives the program: the real one talks to the disk, the wall clock and
// a terminal; the test one to a temporary directory, a virtual clock and a headless
// terminal.
struct Platform {
  io::FileIO& fs;
  Clock& clock;
  Terminal& terminal;
  files::EnvLookup env;
  std::string current_dir;  // host path of the program's current directory
};

class Runtime {
 public:
  explicit Runtime(Platform& platform);
  // Takes the terminal off this Runtime's screen, so that nothing draws from it while
  // the services close their files.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Platform& os;
  // The platform's file seam as the services use it: between any two file calls the
  // terminal is brought up to date, so long work shows what it drew.
  io::HookedIO io;
  files::DosNames names;
  files::DosFiles files;
  files::FileHandles handles;
  Vars vars;
  Functions funcs;
  ErrorSystem errors;
  ProcStack procs;
  table::Workspace db;
  Screen screen;
  Keyboard keys;
  Output out;
  Tone tone;
  // The forms' state: pending GETs with READVAR/UPDATED/READINSERT, the prompts
  // waiting for MENU TO, and SET WRAP / SET MESSAGE TO.
  Gets gets;
  Menu menu;
  MenuSettings menu_settings;

  // The context expressions run in; its settings (SET EXACT) live here too.
  ExprContext& expr() { return expr_; }
  // Evaluates an expression text once (the & of a whole text).
  Value eval(std::string_view text);
  // The host path of a DOS name, for the services that work on host paths; raises
  // "open error" with the name when the drive is not mapped.
  std::string host_path(std::string_view dos_name) const;
  // RUN: the command through COMSPEC (or /bin/sh -c) with the terminal handed over.
  int run(std::string_view command);

  // ---- forms (runtime_forms.cpp) ----
  // @ r,c GET name: a field of the current area when it has one of that name, else a
  // memory variable ("B->NAME" a field of area B, "M->NAME" a variable). READVAR() is
  // the name without its alias, in upper case. An unknown name raises "undefined
  // identifier"; a field is written through REPLACE, so a shared table needs its lock.
  void at_get(int row, int col, std::string_view name, const GetOptions& opts = {});
  // @ r,c SAY text GET name: the field one column after the text.
  void at_say_get(int row, int col, std::string_view say, std::string_view name, const GetOptions& opts = {});
  // The input field of a name, bound as at_get binds it, not yet added.
  Get bind_get(std::string_view name);
  // READ, waiting under the name of the running procedure.
  ReadResult read();
  // @ r,c PROMPT text MESSAGE msg; false when 32 prompts wait already.
  bool at_prompt(int row, int col, std::string text, std::string message = {});
  // MENU TO var: starts on the variable's number, stores the choice (0 on Esc) in it
  // (creating it when missing) and returns it.
  int menu_to(std::string_view var);
  int achoice(const AchoiceArgs& args);
  // DBEDIT over the current work area; the column texts are expressions (none: every
  // field). "database required" when nothing is open there.
  void dbedit(int top, int left, int bottom, int right, const std::vector<std::string>& columns = {},
              const DbeditUserFunction& user_function = {}, const DbeditStyle& style = {});
  // MEMOEDIT; Ins is shared with READ's insert mode unless the options bring their own.
  MemoeditResult memoedit(std::string_view text, int top, int left, int bottom, int right,
                          MemoeditOptions options = {});

 private:
  ExprContext expr_;
};

// Announces a running procedure for its lifetime: its name for error texts and help,
// and a frame for its private variables.
class ProcFrame {
 public:
  ProcFrame(Runtime& rt, std::string_view name) : rt_(rt), unwinding_(std::uncaught_exceptions()) {
    rt_.procs.forget_unwound();
    rt_.procs.push(name);
    rt_.vars.push_frame();
  }
  ~ProcFrame() {
    if (std::uncaught_exceptions() > unwinding_) rt_.procs.note_unwound();
    rt_.vars.pop_frame();
    rt_.procs.pop();
  }
  ProcFrame(const ProcFrame&) = delete;
  ProcFrame& operator=(const ProcFrame&) = delete;

 private:
  Runtime& rt_;
  int unwinding_;
};

// Registers the functions of the file layer that expressions may call (FILE, ADIR,
// MEMOREAD): they only look; writing and erasing stay C++ calls of the program.
void register_file_functions(Runtime& rt);
// READVAR(), UPDATED() and READINSERT([flag]) for expressions (help texts, VALIDs).
void register_form_functions(Runtime& rt);

}  // namespace kova
