// RUN through COMSPEC or /bin/sh.
#include "services/print/run_command.h"

#include <string>

#include "services/print/child_process.h"
#include "services/screen/cp437.h"
#include "services/screen/terminal.h"
#include "services/value/error.h"

namespace kova {

namespace {

// The command leaves the program for the host: its letters as the host spells them.
std::string host_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) {
    if (b < 0x80)
      out += static_cast<char>(b);
    else
      cp437::append_utf8(out, cp437::to_unicode(b));
  }
  return out;
}

}  // namespace

TerminalHandover handover_of(Terminal& terminal) {
  return {[&terminal] { terminal.suspend(); }, [&terminal] { terminal.resume(); }};
}

int run_command(std::string_view command, const files::EnvLookup& env, const TerminalHandover& handover) {
  std::optional<std::string> comspec = env ? env("COMSPEC") : std::nullopt;
  print::SpawnSpec spec;
  if (comspec && !comspec->empty())
    spec.argv = {*comspec, "/c", host_text(command)};
  else
    spec.argv = {"/bin/sh", "-c", host_text(command)};

  if (handover.suspend) handover.suspend();
  struct Resume {
    const TerminalHandover& h;
    ~Resume() {
      if (h.resume) h.resume();
    }
  } resume{handover};

  // While the command runs, Ctrl-C at the terminal is the command's, not ours.
  print::InterruptsIgnored interrupts;
  pid_t pid = -1;
  int err = print::spawn_child(spec, pid);
  if (err != 0) {
    RuntimeError e(ErrorKind::RunError);
    e.with_subject(spec.argv[0]).with_os_error(err).as_statement();
    throw e;
  }
  return print::wait_child(pid);
}

}  // namespace kova
