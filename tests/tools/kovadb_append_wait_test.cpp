// An append or an import that meets another station's file lock says that it waits,
// and for which lock, instead of a silent pause; it adds its records once the lock is gone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kovadb_run.h"
#include "services/files/clock.h"
#include "services/files/posix_io.h"
#include "services/table/table.h"
#include "support/temp_dir.h"

namespace kova::test {
namespace {

// Runs kovadb with ARGS while another station holds the file lock of the table T,
// which lets go once kovadb has said that it waits.
KovadbOutcome run_against_a_held_file_lock(const std::string& t, const std::vector<std::string>& args) {
  auto io = io::make_posix_io();
  SystemClock clock;
  std::unique_ptr<table::Table> other;
  EXPECT_EQ(table::Table::open(*io, clock, t, {}, other), table::OpenStatus::Ok);
  if (!other || !other->lock_file()) return {-1, "", "the other station could not lock the table"};
  KovadbRun run(args, "");
  for (int i = 0; i < 2000 && run.err_so_far().find("waiting") == std::string::npos; ++i) usleep(10000);
  other->unlock_file();
  return run.wait();
}

// An append (DELIMITED text) and an import (CSV) meet the lock alike: each says it
// waits, then adds its records once the lock is gone.
TEST(KovadbAppendWait, SaysItWaitsForAnotherStationsFileLock) {
  struct Case {
    const char* command;
    const char* source;
    const char* text;
    const char* form;  // the text form the command is given, or nothing
    const char* said;
  };
  for (const Case& c : {Case{"append", "a.txt", "\"ALPHA\"\r\n", "DELIMITED", "appended 1 records to "},
                        Case{"import", "a.csv", "NAME\r\nALPHA\r\nBETA\r\n", "", "imported 2 records into "}}) {
    SCOPED_TRACE(c.command);
    TempDir dir;
    const std::string t = dir.file("T.DBF");
    ASSERT_EQ(run_kovadb({"create", t, "-"}, "NAME,C,8\n").code, 0);
    std::ofstream(dir.file(c.source)) << c.text;
    std::vector<std::string> args{c.command, t, "FROM", dir.file(c.source)};
    if (*c.form) args.push_back(c.form);
    const KovadbOutcome r = run_against_a_held_file_lock(t, args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "kovadb: another station holds the file lock of " + t +
                         " (it is appending or indexing); waiting up to 30 s\n");
    EXPECT_EQ(r.out, c.said + t + "\n");
  }
}

}  // namespace
}  // namespace kova::test
