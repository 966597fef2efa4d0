// The header browse's tests: LOGGER run with FLOG (F3 through a given detail browse),
// the key codes the log uses, and a look at a stored record once the log is closed.
#pragma once

#include <string>

#include "log/flog.h"
#include "log/logger.h"
#include "log_fixture.h"
#include "services/keys/key_codes.h"

namespace kova::test {
using namespace kova::key;

class FlogTest : public LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    set_var("THEUSER", Value::chr("KELDWIN OPERATOR"));
  }

  // The log run until it returns; false when the key script ran out while it waited.
  bool run_log() {
    return !s.run([&] {
      shiplog::logger_with(
          s.rt(), [this](Runtime& rt, int mode, int column) { return shiplog::flog_with(rt, mode, column, details); });
    });
  }

  struct Stored {
    Value value;
    bool deleted = false;
  };
  // A field of a record of a table of the current directory, read from the file.
  Stored stored(const std::string& file, uint32_t recno, const std::string& field) {
    table::Workspace& ws = s.rt().db;
    const int saved = ws.selected();
    ws.select(20);
    s.use(file, "LOOK");
    ws.current().go_to(recno);
    Stored out{s.rt().eval(field), ws.current().deleted()};
    ws.close_current();
    ws.select(saved);
    return out;
  }
  std::string text_in(const std::string& file, uint32_t recno, const std::string& field) {
    const Value v = stored(file, recno, field).value;
    return v.is_text() ? v.text() : "<not text>";
  }
  double number_in(const std::string& file, uint32_t recno, const std::string& field) {
    const Value v = stored(file, recno, field).value;
    return v.is_num() ? v.number() : -1;
  }
  uint32_t count_of(const std::string& file) {
    table::Workspace& ws = s.rt().db;
    const int saved = ws.selected();
    ws.select(20);
    s.use(file, "LOOK");
    const uint32_t n = ws.current().lastrec();
    ws.close_current();
    ws.select(saved);
    return n;
  }

  // What F3 runs; the tests of other keys leave it empty.
  shiplog::LogDetailBrowse details;
};

}  // namespace kova::test
