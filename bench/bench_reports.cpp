// The reports at size: the header report of a million log headers printed through
// LOGHEAD.FRM into a print file, against a plain scan of the same table reading every
// record and every field value the report prints, and the viewer on a 100 MB report
// file (first page, then paging). Ratios are reported, nothing is asserted on time.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/loghead_gen.h"
#include "data/shipped_forms.h"
#include "log/kill_frm.h"
#include "reports/viewfile.h"
#include "services/report/frm_file.h"
#include "services/report/report_form.h"
#include "services/runtime/runtime.h"
#include "services/value/date.h"
#include "support/session/session.h"

namespace {

using namespace kova;
using Clock = std::chrono::steady_clock;

constexpr uint64_t kSeed = 20240315;

uint32_t header_count() {
  const char* n = std::getenv("KOVA_BENCH_RECORDS");
  return n ? static_cast<uint32_t>(std::strtoul(n, nullptr, 10)) : 1000000u;
}

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The process's CPU seconds in its own code and in the kernel (for the report, mostly
// the file system taking the written pages): what the work costs apart from waiting.
struct CpuSeconds {
  double user = 0, kernel = 0;
};

CpuSeconds cpu_seconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  auto secs = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6; };
  return {secs(ru.ru_utime), secs(ru.ru_stime)};
}

CpuSeconds cpu_since(const CpuSeconds& c0) {
  const CpuSeconds c1 = cpu_seconds();
  return {c1.user - c0.user, c1.kernel - c0.kernel};
}

// A session whose folder holds the generated LOGHEAD table and the shipped forms.
struct ReportSession {
  test::Session s;
  ReportSession() {
    bench::generate_loghead(s.dir().path(), header_count(), kSeed);
    for (const data::ShippedForm& f : data::shipped_forms()) s.rt().files.memowrit(std::string(f.name), f.bytes);
    s.script().set_idle_limits(INT64_MAX / 2, INT64_MAX / 2);
    s.use("LOGHEAD.DBF");
    // The header report's date range, wide enough for every generated log.
    s.rt().vars.set("STARTDATE", Value::date(date::ctod("01/01/00")));
    s.rt().vars.set("ENDDATE", Value::date(date::ctod("12/31/49")));
  }
};

// The header report's filter, as "Shipping Log Header Reports" gives it.
const char* kInRange = "DATE >= STARTDATE .AND. DATE <= ENDDATE";

// The plain scan: GO TOP, SKIP to EOF over every record, and for each the stop test
// and the date filter the report runs, then the value of every column of the form (each
// a field of the table) read as any program reads a field, through its expression.
double scan_seconds(ReportSession& rs, const report::Form& form, uint64_t& passed, CpuSeconds& cpu) {
  Runtime& rt = rs.s.rt();
  std::vector<Expression> columns;
  for (const report::FormColumn& c : form.columns) columns.push_back(Expression::compile(c.contents));
  const Expression filter = Expression::compile(kInRange);
  table::Area& a = rt.db.current();
  passed = 0;
  const auto t0 = Clock::now();
  const CpuSeconds c0 = cpu_seconds();
  for (a.go_top(); !a.eof(); a.skip(1)) {
    if (!shiplog::kill_frm(rt)) break;
    const Value ok = filter.eval(rt.expr());
    if (!ok.is_logic() || !ok.truth()) continue;
    ++passed;
    for (const Expression& e : columns) benchmark::DoNotOptimize(e.eval(rt.expr()));
  }
  cpu = cpu_since(c0);
  return seconds_since(t0);
}

double report_seconds(ReportSession& rs, uint64_t& bytes, CpuSeconds& cpu) {
  Runtime& rt = rs.s.rt();
  rt.db.current().go_top();
  const Expression filter = Expression::compile(kInRange);
  rt.out.set_console(false);
  rt.out.set_printer("BENCH.TXT");
  report::ReportRequest req;
  req.form_name = "LOGHEAD";
  req.heading = Value::chr("BENCHMARK");
  req.filter = [&] {
    const Value v = filter.eval(rt.expr());
    return v.is_logic() && v.truth();
  };
  req.while_condition = [&] { return shiplog::kill_frm(rt); };
  req.to_print = true;
  const auto t0 = Clock::now();
  const CpuSeconds c0 = cpu_seconds();
  report::report_form(rt, req);
  rt.out.set_printer("");
  cpu = cpu_since(c0);
  const double secs = seconds_since(t0);
  bytes = std::filesystem::file_size(rs.s.dir().file("BENCH.TXT"));
  return secs;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void put_spread(benchmark::State& state, const std::string& name, const std::vector<double>& v) {
  state.counters[name] = median(v);
  state.counters[name + "_min"] = *std::min_element(v.begin(), v.end());
  state.counters[name + "_max"] = *std::max_element(v.begin(), v.end());
}

// Printing the header report of every header to a file, over a scan that evaluates
// the same filter and columns: the ratio is what the report adds to reading. Each run
// times a scan and then the report, so both see about the same load on a shared
// machine; the counters are the medians of the runs with their least and greatest.
void BM_HeaderReportOverScan(benchmark::State& state) {
  ReportSession rs;
  const report::Form form = report::read_frm(data::shipped_forms()[0].bytes);
  std::vector<double> scan_s, report_s, ratio, scan_cpu_s, report_cpu_s, cpu_ratio;
  std::vector<double> scan_user_s, scan_kernel_s, report_user_s, report_kernel_s;
  uint64_t passed = 0, bytes = 0;
  for (auto _ : state) {
    CpuSeconds scan_cpu, report_cpu;
    scan_s.push_back(scan_seconds(rs, form, passed, scan_cpu));
    report_s.push_back(report_seconds(rs, bytes, report_cpu));
    ratio.push_back(report_s.back() / scan_s.back());
    scan_cpu_s.push_back(scan_cpu.user + scan_cpu.kernel);
    report_cpu_s.push_back(report_cpu.user + report_cpu.kernel);
    scan_user_s.push_back(scan_cpu.user);
    scan_kernel_s.push_back(scan_cpu.kernel);
    report_user_s.push_back(report_cpu.user);
    report_kernel_s.push_back(report_cpu.kernel);
    cpu_ratio.push_back(report_cpu_s.back() / scan_cpu_s.back());
  }
  if (passed != header_count()) state.SkipWithError("the scan missed records");
  state.counters["headers"] = static_cast<double>(passed);
  put_spread(state, "scan_s", scan_s);
  put_spread(state, "report_s", report_s);
  put_spread(state, "report_over_scan", ratio);
  put_spread(state, "scan_cpu_s", scan_cpu_s);
  put_spread(state, "report_cpu_s", report_cpu_s);
  put_spread(state, "scan_user_s", scan_user_s);
  put_spread(state, "scan_kernel_s", scan_kernel_s);
  put_spread(state, "report_user_s", report_user_s);
  put_spread(state, "report_kernel_s", report_kernel_s);
  put_spread(state, "cpu_report_over_scan", cpu_ratio);
  state.counters["report_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_HeaderReportOverScan)->Unit(benchmark::kMillisecond)->Iterations(5);

// A report file of about 100 MB: lines as the header report prints them.
std::string make_report_file(const std::string& dir, uint64_t target_bytes) {
  const std::string path = dir + "/BIG.TXT";
  std::ofstream out(path, std::ios::binary);
  std::string line;
  uint64_t written = 0;
  for (uint64_t n = 1; written < target_bytes; ++n) {
    line = "    " + std::to_string(100000000 + n) +
           "    03/15/24  1234 ACME HARDWARE SUPPLY     UPS GROUND       55555"
           "    12.500     100.00       6.00       8.25\r\n";
    out << line;
    written += line.size();
  }
  return path;
}

// VIEWFILE on the 100 MB file: from the call to the first page shown, then each PgDn.
void BM_ViewerFirstPageAndPaging(benchmark::State& state) {
  test::Session s;
  s.script().set_idle_limits(INT64_MAX / 2, INT64_MAX / 2);
  make_report_file(s.dir().path(), 100u * 1000 * 1000);
  constexpr int kPages = 200;
  double first_page = 0, paging = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now(), pages_from;
    s.at_wait([&] {
      first_page = seconds_since(t0);
      pages_from = Clock::now();
    });
    for (int i = 0; i < kPages; ++i) s.key(3);  // PgDn
    s.at_wait([&] { paging = seconds_since(pages_from) / kPages; });
    s.key(27);
    t0 = Clock::now();
    s.run([&] { reports::viewfile(s.rt(), "BIG.TXT"); });
  }
  state.counters["first_page_s"] = first_page;
  state.counters["page_ms"] = paging * 1000;
}
BENCHMARK(BM_ViewerFirstPageAndPaging)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
