// The Runtime: the one object every procedure receives. It owns the services'
// state (variables, functions, screen, keyboard, files, errors, running procedures)
// over a Platform that supplies the disk, the clock, the terminal and the environment.
#pragma once

#include <string>
#include <string_view>

#include "services/expr/context.h"
#include "services/expr/functions.h"
#include "services/files/clock.h"
#include "services/files/dos_files.h"
#include "services/files/dos_names.h"
#include "services/files/file_handles.h"
#include "services/files/io.h"
#include "services/keys/keyboard.h"
#include "services/print/output.h"
#include "services/print/tone.h"
#include "services/proc_stack.h"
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
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Platform& os;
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

  // The context expressions run in; its settings (SET EXACT) live here too.
  ExprContext& expr() { return expr_; }
  // Evaluates an expression text once (the & of a whole text).
  Value eval(std::string_view text);
  // The host path of a DOS name, for the services that work on host paths; raises
  // "open error" with the name when the drive is not mapped.
  std::string host_path(std::string_view dos_name) const;
  // RUN: the command through COMSPEC (or /bin/sh -c) with the terminal handed over.
  int run(std::string_view command);

 private:
  ExprContext expr_;
};

// Announces a running procedure for its lifetime: its name for error texts and help,
// and a frame for its private variables.
class ProcFrame {
 public:
  ProcFrame(Runtime& rt, std::string_view name) : rt_(rt) {
    rt_.procs.push(name);
    rt_.vars.push_frame();
  }
  ~ProcFrame() {
    rt_.vars.pop_frame();
    rt_.procs.pop();
  }
  ProcFrame(const ProcFrame&) = delete;
  ProcFrame& operator=(const ProcFrame&) = delete;

 private:
  Runtime& rt_;
};

// Registers the functions of the file layer that expressions may call (FILE, ADIR,
// MEMOREAD): they only look; writing and erasing stay C++ calls of the program.
void register_file_functions(Runtime& rt);

}  // namespace kova
