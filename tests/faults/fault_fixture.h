// Shared pieces of the fault tests: the example log table with its index and texts,
// copied afresh for each round, and the checks a table must pass after any fault.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "services/files/fault_io.h"
#include "services/table/index_check.h"
#include "services/table/workspace_fixture.h"
#include "support/child_process.h"

namespace kova::faults {

using table::test::Station;

using test::soak;

// The seed of the random kill moments: `fixed`, or KOVA_SEED when set, so that long
// runs by hand can cover other moments than the test's own.
inline unsigned kill_seed(unsigned fixed) {
  const char* v = std::getenv("KOVA_SEED");
  return v != nullptr && v[0] != '\0' ? static_cast<unsigned>(std::strtoul(v, nullptr, 10)) : fixed;
}

// LOG.DBF (NAME C 10, CODE N 5, NOTE M 10) with LNAME.NTX on NAME: five records with
// texts, 2 and 4 marked deleted. Made once in `pristine`, copied into `work` per round.
class LogFiles {
 public:
  static constexpr const char* kFiles[] = {"LOG.DBF", "LOG.DBT", "LNAME.NTX"};

  LogFiles() {
    Station s(*io, clock);
    table::Table::create(*io, clock, pristine.file("LOG.DBF"),
                         {{"NAME", 'C', 10, 0}, {"CODE", 'N', 5, 0}, {"NOTE", 'M', 10, 0}});
    if (!s.ws.use(pristine.file("LOG.DBF"), table::UseOptions{{}, "", true})) return;
    table::Area& a = s.ws.current();
    for (int i = 1; i <= 5; ++i) {
      a.append_blank();
      a.replace({{"NAME", Value::chr("N" + std::to_string(i))},
                 {"CODE", Value::num(i)},
                 {"NOTE", Value::memo("text of record " + std::to_string(i))}});
      if (i % 2 == 0) a.delete_record();
    }
    a.index_on("NAME", pristine.file("LNAME.NTX"), false);
    s.ws.close_all();
  }

  void restore() const {
    for (const char* f : kFiles)
      std::filesystem::copy_file(pristine.file(f), work.file(f), std::filesystem::copy_options::overwrite_existing);
  }
  std::string path(const std::string& name) const { return work.file(name); }
  table::UseOptions use(bool exclusive) const { return {{path("LNAME.NTX")}, "", exclusive}; }

  test::TempDir pristine, work;
  std::unique_ptr<io::FileIO> io = io::make_posix_io();
  VirtualClock clock{LocalTime{2024, 3, 15, 10, 0, 0, 0}};
};

// One station on a fresh copy of the log files, its I/O through a FaultIO, with
// LOG.DBF and its index open shared: where most single-station fault tests start.
class FaultyStation : public ::testing::Test {
 protected:
  void SetUp() override {
    files.restore();
    ASSERT_TRUE(s.ws.use(files.path("LOG.DBF"), files.use(false)));
  }

  LogFiles files;
  io::FaultIO faulty{*files.io};
  Station s{faulty, files.clock};
};

// What a fresh station finds after a fault: whether it could open the table
// exclusively (so no lock was left), the record count, the texts of the live
// records, and every fault the table and index checks name.
struct Afterwards {
  bool opened = false;
  uint32_t count = 0;
  std::vector<std::string> names, notes;  // of the records not marked deleted
  std::vector<double> codes;
  std::vector<std::string> table_faults, index_faults;
};

inline Afterwards look_afterwards(LogFiles& files) {
  Afterwards out;
  Station s(*files.io, files.clock);
  bool with_index = true;
  try {
    if (!s.ws.use(files.path("LOG.DBF"), files.use(true))) return out;
  } catch (const RuntimeError& e) {
    // An index that a failed rebuild left unreadable is named, and the table alone
    // must still open.
    if (e.kind() != ErrorKind::IndexCorrupted) {
      out.table_faults.push_back(std::string("open: ") + e.what());
      return out;
    }
    out.index_faults.push_back("LNAME.NTX: " + e.description());
    with_index = false;
    s.ws.close_all();
    if (!s.ws.use(files.path("LOG.DBF"), table::UseOptions{{}, "", true})) return out;
  }
  out.opened = true;
  table::Area& a = s.ws.current();
  table::Table& t = a.table();
  out.count = t.record_count();
  out.table_faults = t.check();
  if (with_index) out.index_faults = table::check_index(s.ws, s.ws.selected(), files.path("LNAME.NTX"));
  for (uint32_t r = 1; r <= out.count; ++r) {
    t.go(r);
    if (t.deleted()) continue;
    out.names.push_back(t.get(t.field_index("NAME")).text());
    out.notes.push_back(t.get(t.field_index("NOTE")).text());
    out.codes.push_back(t.get(t.field_index("CODE")).number());
  }
  return out;
}

// A record written before the header counted it may be left past the counted ones;
// that tail is the one fault a failed append may leave. The end mark goes with the
// record in one write, so a table that ends where its count says still has its mark.
inline bool only_an_uncounted_tail(const std::vector<std::string>& faults) {
  for (const std::string& f : faults)
    if (f.find("after the last record") == std::string::npos ||
        f.find("mark 0x1A after the last record is missing") != std::string::npos)
      return false;
  return true;
}

// The record count that the header of the file holds.
inline uint32_t header_count_of(const std::string& dbf_path) {
  const std::string bytes = test::TempDir::read(dbf_path);
  if (bytes.size() < 8) return 0;
  auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
  return u(4) | u(5) << 8 | u(6) << 16 | u(7) << 24;
}

// The size the header's count and record length give, against the file's.
inline void expect_count_agrees_with_size(const std::string& dbf_path, const std::string& when) {
  const std::string bytes = test::TempDir::read(dbf_path);
  ASSERT_GE(bytes.size(), 12u) << when;
  auto u = [&](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(bytes[i])); };
  const uint64_t count = header_count_of(dbf_path);
  const uint64_t header = u(8) | u(9) << 8, record = u(10) | u(11) << 8;
  const uint64_t counted = header + count * record;
  // Counted records are all there; past them at most the end mark and one record
  // written before its count (with its end mark).
  EXPECT_GE(bytes.size(), counted) << when;
  EXPECT_LE(bytes.size(), counted + record + 1) << when << ": " << count << " counted";
}

}  // namespace kova::faults
