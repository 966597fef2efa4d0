// Appends arbitrary text files to an indexed table with every field type, as SDF and
// as DELIMITED lines (with quotes of the input's choosing): the only outcome allowed
// besides success is a RuntimeError naming the line, a refused file adds nothing, and
// afterwards the table, its memo file and its index check sound.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "services/expr/functions.h"
#include "services/files/clock.h"
#include "services/files/posix_io.h"
#include "services/table/copy_append.h"
#include "services/table/index_check.h"
#include "services/table/workspace.h"
#include "services/value/error.h"
#include "services/value/error_system.h"
#include "services/vars/vars.h"

namespace {

using namespace kova;

struct Station {
  Station() : io(io::make_posix_io()), clock(LocalTime{2024, 3, 15, 10, 0, 0, 0}), ws(*io, clock) {
    // In memory where the host has it: every append syncs its files.
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/fuzz-text-XXXXXX" : "/tmp/fuzz-text-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (!made) std::abort();
    dir = made;
    ws.use_expressions(vars, funcs, errors);
    table::register_table_functions(funcs, ws);
    table::Table::create(*io, clock, path("T.DBF"),
                         {{"NAME", 'C', 6, 0},
                          {"QTY", 'N', 7, 2},
                          {"NEG", 'N', 3, 0},
                          {"WHEN", 'D', 8, 0},
                          {"OK", 'L', 1, 0},
                          {"NOTE", 'M', 10, 0}});
    table::UseOptions use;
    use.exclusive = true;
    if (ws.current().use(path("T.DBF"), use) != table::OpenStatus::Ok) std::abort();
    ws.current().index_on("NAME+STR(QTY,7,2)", path("T.NTX"), false);
  }
  ~Station() {
    ws.close_all();
    std::filesystem::remove_all(dir);
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }

  std::unique_ptr<io::FileIO> io;
  VirtualClock clock;
  Vars vars;
  Functions funcs;
  ErrorSystem errors;
  table::Workspace ws;
  std::string dir;
};

void write_file(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Station s;
  if (size < 2) return 0;
  table::Area& a = s.ws.current();
  a.zap();
  const std::string source = s.path("SRC.TXT");
  write_file(source, data + 2, size - 2);

  table::AppendOptions opts;
  opts.form = (data[0] & 1) ? table::DataForm::Delimited : table::DataForm::Sdf;
  opts.quote = (data[0] & 2) ? static_cast<char>(data[1]) : '"';
  opts.name_as_given = true;
  if (data[0] & 4) opts.for_cond = "QTY >= 0";
  uint64_t added = 0;
  bool refused = false;
  try {
    added = table::append_from(s.ws, source, opts);
  } catch (const RuntimeError&) {
    refused = true;
  }
  table::Table& t = a.table();
  if (refused && t.record_count() != 0) std::abort();  // all or nothing
  if (!refused && added != t.record_count()) std::abort();
  if (!t.check(5).empty()) std::abort();
  for (a.go_top(); !a.eof(); a.skip(1))
    for (int f = 0; f < t.field_count(); ++f) t.get(f);
  if (!table::check_index(s.ws, a.number(), s.path("T.NTX"), 5).empty()) std::abort();
  return 0;
}
