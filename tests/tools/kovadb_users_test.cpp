// kovadb users run as an administrator would: the user table made and changed in the
// stored form the sign-in reads, the refusals of what the sign-in could never match,
// and several administrators adding users at once.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "kovadb_run.h"
#include "services/files/clock.h"
#include "services/files/posix_io.h"
#include "services/table/table.h"
#include "shell/login.h"
#include "support/dbf_bytes.h"

namespace kova::test {
namespace {

// One record of the user table with its password in clear. Removed users stay in the table, hence
// the deleted mark.
struct User {
  std::string name, password, program, exclude;
  bool deleted = false;
};

// The user table as stored, read through the engine; passwords turned back with
// the sign-in's own DE_CRYPT.
std::vector<User> read_users(const std::string& path) {
  std::unique_ptr<io::FileIO> io = io::make_posix_io();
  SystemClock clock;
  std::unique_ptr<table::Table> t;
  table::OpenOptions o;
  o.read_only = true;
  // EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a value. A failed
  // open therefore goes on to the check below and gives an empty list, which is why callers test
  // the size before they index.
  EXPECT_EQ(table::Table::open(*io, clock, path, o, t), table::OpenStatus::Ok);
  std::vector<User> out;
  if (!t) return out;
  // Reads from the record the table stands on, so go() must come first. Character fields are
  // stored padded to their width, and the padding is cut here to compare with plain names.
  auto text = [&](const char* f) {
    std::string s = t->get(t->field_index(f)).text();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  // Record numbers start at 1. Going by number also reaches the deleted records, which the tests
  // need to see.
  for (uint32_t r = 1; r <= t->record_count(); ++r) {
    t->go(r);
    out.push_back({text("NAME"), shell::de_crypt(t->get(t->field_index("PASSWORD")).text()), text("PROGRAM"),
                   text("EXCLUDE"), t->deleted()});
  }
  return out;
}

// Puts the command and the directory in front of the words: {"list"} runs as kovadb users <dir>
// list. The words are taken by value, so the caller's own list stays as it was. A password goes in
// as a line of standard input.
KovadbOutcome users(const TempDir& dir, std::vector<std::string> words, const std::string& input = "") {
  words.insert(words.begin(), {"users", dir.path()});
  return run_kovadb(words, input);
}

TEST(KovadbUsers, AddChangeAndRemoveInTheStoredFormTheSignInReads) {
  TempDir dir;
  // Listing doesn't make the table; the first add below does.
  KovadbOutcome r = users(dir, {"list"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no user table"), std::string::npos) << r.err;

  ASSERT_EQ(users(dir, {"add", "Alice"}, "Secret7\n").code, 0);
  r = users(dir, {"add", "bob"}, "b0b\r\n");  // a line ending in CR LF from a script
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "added bob\n");
  // BOB finds bob, since names match without regard to case. The codes 6551 are stored sorted and
  // without the second 5, as 156.
  r = users(dir, {"exclude", "BOB", "6551"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<User> got = read_users(dir.file("KOVAPAS.CFG"));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].name, "Alice");
  EXPECT_EQ(got[0].password, "Secret7");
  EXPECT_EQ(got[0].program, "KOVALOG");
  EXPECT_EQ(got[1].password, "b0b");
  EXPECT_EQ(got[1].exclude, "156") << "each code once, in menu order";

  r = users(dir, {"list"});
  ASSERT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("Alice"), std::string::npos);
  EXPECT_NE(r.out.find("bob"), std::string::npos);
  EXPECT_NE(r.out.find("156"), std::string::npos);
  // Looks for the stored forms as well as the clear one, because a listing that printed the raw
  // field would give the password away to whoever can turn it back.
  for (const std::string& secret : {std::string("Secret7"), shell::en_crypt("Secret7"), shell::en_crypt("b0b")})
    EXPECT_EQ(r.out.find(secret), std::string::npos) << "list shows no password in any form";

  ASSERT_EQ(users(dir, {"passwd", "alice"}, "N3w\n").code, 0);
  ASSERT_EQ(users(dir, {"remove", "bob"}).code, 0);
  got = read_users(dir.file("KOVAPAS.CFG"));
  // Still two records after the removal: the user is only marked, so bob keeps his place at index
  // 1.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].password, "N3w");
  EXPECT_TRUE(got[1].deleted) << "removed users are marked deleted, as the other programs expect";
  EXPECT_EQ(users(dir, {"list"}).out.find("bob"), std::string::npos);
  EXPECT_EQ(run_kovadb({"check", dir.file("KOVAPAS.CFG")}).code, 0);
}

TEST(KovadbUsers, WhatTheSignInCouldNeverMatchIsRefusedAndChangesNothing) {
  TempDir dir;
  ASSERT_EQ(users(dir, {"add", "Alice"}, "abc\n").code, 0);
  // Kept to compare byte for byte after all the cases, so a refusal that had touched even the
  // header would show.
  const std::string before = TempDir::read(dir.file("KOVAPAS.CFG"));
  struct Case {
    std::vector<std::string> words;
    std::string input, says;
  };
  // Alice with the password abc is what the clashing cases run into: ALICE is the same name in
  // other case, and abc is taken already. An empty line and no input at all get different
  // messages. In "17" the 1 is accepted and the message names the 7.
  const std::vector<Case> cases = {
      {{"add", "Zed"}, "\n", "empty password"},
      {{"add", "Zed"}, "", "no password given"},
      {{"add", "Zed"}, "12345678\n", "at most 7"},
      {{"add", "Zed"}, " ab\n", "begin or end with a blank"},
      {{"add", "Zed"}, "!bc\n", "stored form would begin or end with a blank"},  // '!' - 1 is a blank
      {{"add", "ALICE"}, "xyz\n", "already exists"},
      {{"add", "Zed"}, "abc\n", "another user has this password"},
      {{"add", std::string(21, 'n')}, "xyz\n", "1 to 20 characters"},
      {{"exclude", "Alice", "17"}, "", "menu code '7'"},
      {{"remove", "Nobody"}, "", "no user Nobody"},
      {{"passwd", "Nobody"}, "xyz\n", "no user Nobody"},
      {{"rename", "Alice"}, "", "usage"},
      {{"add"}, "", "usage"},
  };
  for (const Case& c : cases) {
    KovadbOutcome r = users(dir, c.words, c.input);
    EXPECT_NE(r.code, 0) << c.words[0];
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.words[0] << ": " << r.err;
  }
  EXPECT_EQ(TempDir::read(dir.file("KOVAPAS.CFG")), before);
}

TEST(KovadbUsers, ATableOfOtherFieldsOrADamagedOneIsRefused) {
  TempDir dir;
  // A well-formed table with no records, so that only its fields are wrong: header 32 + 32 + 1 =
  // 65, record 1 + 10 = 11.
  std::string t = std::string("\x03\x7c\x03\x0f", 4) + le(0, 4) + le(65, 2) + le(11, 2) + std::string(20, '\0');
  t += descriptor("NAME", 'C', 10, 0) + "\x0d\x1a";
  dir.write("kovapas.cfg", t);  // found without regard to case
  KovadbOutcome r = users(dir, {"add", "Zed"}, "xyz\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("has no field PASSWORD"), std::string::npos) << r.err;
  dir.write("kovapas.cfg", "not a table");
  r = users(dir, {"list"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err, "");
  // The refused file must be left as it was, not replaced by a new user table.
  EXPECT_EQ(TempDir::read(dir.file("kovapas.cfg")), "not a table");
}

// No table exists when the children start, so they compete to create it as well as to add to it.
// Each has its own password, because one already in use would be refused.
TEST(KovadbUsers, AdministratorsAddingAtOnceLoseNoUser) {
  TempDir dir;
  constexpr int kAdmins = 6;
  std::vector<pid_t> kids;
  for (int i = 0; i < kAdmins; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      const std::string n = std::to_string(i);
      // _exit ends the child on the spot: it neither goes on with the loop and the rest of the
      // test nor destroys its copy of dir, which the parent still uses. Its exit code carries
      // kovadb's to the parent.
      _exit(users(dir, {"add", "user" + n}, "pw" + n + "\n").code);
    }
    kids.push_back(pid);
  }
  // Waiting starts only once all children are forked; a wait inside the first loop would run them
  // one after another.
  for (pid_t k : kids) {
    int status = 0;
    waitpid(k, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // A set, because the order of the records depends on who got in first. Name and password are
  // joined so that a password stored with the wrong user is noticed too.
  std::set<std::string> names;
  for (const User& u : read_users(dir.file("KOVAPAS.CFG"))) names.insert(u.name + "/" + u.password);
  EXPECT_EQ(names.size(), static_cast<size_t>(kAdmins));
  for (int i = 0; i < kAdmins; ++i)
    EXPECT_TRUE(names.count("user" + std::to_string(i) + "/pw" + std::to_string(i))) << i;
  EXPECT_EQ(run_kovadb({"check", dir.file("KOVAPAS.CFG")}).code, 0);
}

}  // namespace
}  // namespace kova::test
