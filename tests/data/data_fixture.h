// Helpers of the set-up and index-builder tests: a session dated today (index files
// carry the host's dates), the shell's publics and colours, and field reads.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "services/runtime/runtime.h"
#include "services/value/value.h"
#include "support/session/session.h"

namespace kova::test {

// Ten in the morning of the host's today, so that "built today" compares with the
// dates the host gives new files.
inline LocalTime host_today() {
  SystemClock host;
  LocalTime t = host.now();
  t.hour = 10;
  t.minute = 0;
  t.second = 0;
  t.centisecond = 0;
  return t;
}

// The publics the start sequence declares before the set-up runs, and colour strings
// that differ from each other so a test can tell which one a cell was drawn in.
inline void start_shell(Runtime& rt) {
  const std::pair<const char*, const char*> colours[] = {
      {"BLUE", "B+/N"}, {"YELLOW", "GR+/B"}, {"WHITE", "W+/B"}, {"CYAN", "BG+/B"}, {"RED", "R+/B"}};
  for (const auto& [name, colour] : colours) {
    rt.vars.declare_public(name);
    rt.vars.set(name, Value::chr(colour));
  }
  for (const char* name : {"D_NAME", "D_SHIPPER", "D_INVLOC", "D_CUSLOC", "D_POSLOC", "D_DBLOC", "D_VISUAL", "D_AINDEX",
                           "D_COLOR", "XTEMP"})
    rt.vars.declare_public(name);
}

// The first-run values of the settings the set-up reads (the shell owns the full list).
inline void first_run_defaults(Runtime& rt) {
  rt.vars.set("D_NAME", Value::chr(std::string("YOUR COMPANY, INC") + std::string(13, ' ')));
  rt.vars.set("D_SHIPPER", Value::chr("UPS"));
  for (const char* dir : {"D_INVLOC", "D_CUSLOC", "D_POSLOC", "D_DBLOC"}) rt.vars.set(dir, Value::chr(""));
  for (const char* flag : {"D_VISUAL", "D_AINDEX", "D_COLOR"}) rt.vars.set(flag, Value::logic(true));
}

// The value of a field of record `recno` of the table open in the current area.
inline Value field_at(Runtime& rt, uint32_t recno, const std::string& field) {
  table::Area& a = rt.db.current();
  a.go_to(recno);
  return rt.eval(field);
}

inline std::string padded(const std::string& s, size_t width) {
  std::string out = s;
  out.resize(width, ' ');
  return out;
}

}  // namespace kova::test
