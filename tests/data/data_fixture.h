// Helpers of the set-up and index-builder tests: a session dated today (index files
// carry the host's dates), the shell's publics and colours, and field reads.
#pragma once

#include <string>
#include <vector>

#include "services/runtime.h"
#include "services/value/value.h"
#include "shell/colorset.h"
#include "shell/settings.h"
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

// The publics and colours the start sequence sets before the set-up runs.
inline void start_shell(Runtime& rt) {
  public_vars(rt);
  colorset(rt, false);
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
