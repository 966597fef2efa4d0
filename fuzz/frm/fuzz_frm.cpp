// Reads arbitrary bytes as a report-form file, as they are and cut or padded to the
// 1990 bytes of a form: a form must either be refused as damaged or read back the same
// after it is written again, and print over a small table with no outcome but text or
// a RuntimeError (a bad expression in it). Nothing may read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "services/files/posix_io.h"
#include "services/report/frm_file.h"
#include "services/report/report_form.h"
#include "services/runtime/runtime.h"
#include "services/screen/headless_terminal.h"
#include "services/table/table.h"

namespace {

using namespace kova;

// Enough of a report to see every rule at work; past it the run is stopped.
constexpr size_t kMostBytes = 1 << 20;
struct Enough {};

class BoundedSink : public report::ReportSink {
 public:
  void write(std::string_view text) override {
    bytes_ += text.size();
    if (bytes_ > kMostBytes) throw Enough{};
  }
  void form_feed() override { ++bytes_; }
  bool printer_active() const override { return true; }

 private:
  size_t bytes_ = 0;
};

// A runtime over a scratch directory holding ITEMS (NAME C 10, QTY N 5, WHEN D) with
// three records, made once.
struct Station {
  Station() : fs(io::make_posix_io()), clock(LocalTime{2024, 3, 15, 14, 5, 9, 0}), terminal(clock) {
    char tmpl[] = "/tmp/kova-fuzz-frm-XXXXXX";
    dir = mkdtemp(tmpl);
    const std::string path = dir + "/ITEMS.DBF";
    table::Table::create(*fs, clock, path, {{"NAME", 'C', 10, 0}, {"QTY", 'N', 5, 0}, {"WHEN", 'D', 8, 0}});
    platform =
        std::make_unique<Platform>(Platform{*fs, clock, terminal, [](std::string_view) { return std::nullopt; }, dir});
    rt = std::make_unique<Runtime>(*platform);
    rt->db.use(path);
    for (int i = 0; i < 3; ++i) {
      rt->db.current().append_blank();
      rt->db.current().replace("NAME", Value::chr(i == 1 ? "B;C D E" : "A"));
      rt->db.current().replace("QTY", Value::num(i * 7, 0));
    }
    rt->errors.set_handler([](const RuntimeError&) { return ErrorOutcome::fail(); });
  }
  ~Station() {
    rt.reset();
    std::remove((dir + "/ITEMS.DBF").c_str());
    std::remove(dir.c_str());
  }
  std::unique_ptr<io::FileIO> fs;
  VirtualClock clock;
  HeadlessTerminal terminal;
  std::string dir;
  std::unique_ptr<Platform> platform;
  std::unique_ptr<Runtime> rt;
};

bool same(const report::Form& a, const report::Form& b) {
  if (a.title != b.title || a.group != b.group || a.subgroup != b.subgroup || a.group_heading != b.group_heading ||
      a.subgroup_heading != b.subgroup_heading || a.page_width != b.page_width ||
      a.lines_per_page != b.lines_per_page || a.left_margin != b.left_margin || a.right_margin != b.right_margin ||
      a.double_space != b.double_space || a.summary != b.summary || a.page_per_group != b.page_per_group ||
      a.options != b.options || a.columns.size() != b.columns.size())
    return false;
  for (size_t i = 0; i < a.columns.size(); ++i) {
    const auto &x = a.columns[i], &y = b.columns[i];
    if (x.contents != y.contents || x.heading != y.heading || x.width != y.width || x.decimals != y.decimals ||
        x.total != y.total)
      return false;
  }
  return true;
}

void check(Station& st, std::string_view bytes) {
  report::Form form;
  try {
    form = report::read_frm(bytes);
  } catch (const report::FormDamaged&) {
    return;
  }
  std::string again;
  try {
    again = report::write_frm(form);
  } catch (const std::invalid_argument&) {
    return;  // the same text twice takes room twice in the file read
  }
  if (!same(report::read_frm(again), form)) std::abort();
  BoundedSink sink;
  report::ReportRequest req;
  req.heading = Value::chr("HEADING;TWO");
  req.destination = &sink;
  st.rt->db.current().go_top();
  try {
    report::print_report(*st.rt, form, req);
  } catch (const RuntimeError&) {
  } catch (const Enough&) {}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Station station;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  check(station, bytes);
  bytes.resize(report::kFrmSize, '\0');
  check(station, bytes);
  return 0;
}
