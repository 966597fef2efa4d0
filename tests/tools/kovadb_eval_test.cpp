// kovadb eval, run as a program: the value as ? shows it and its type on stdout, or
// the error on stderr with exit code 1.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace kova::test {
namespace {

struct Outcome {
  int code = -1;
  std::string out, err;
};

// Runs kovadb with the given words, without a shell in between.
Outcome kovadb(const std::vector<std::string>& words) {
  TempDir dir;
  const std::string out_path = dir.file("out"), err_path = dir.file("err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> argv_text = {KOVADB_PATH};
  argv_text.insert(argv_text.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& w : argv_text) argv.push_back(w.data());
  argv.push_back(nullptr);
  Outcome r;
  pid_t pid = 0;
  if (posix_spawn(&pid, KOVADB_PATH, &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  r.out = TempDir::read(out_path);
  r.err = TempDir::read(err_path);
  return r;
}

TEST(KovadbEval, PrintsValueAndType) {
  const struct { const char* expr; const char* out; } cases[] = {
      {"STR(3.14159,6,2)", "  3.14 C\n"},
      {"2 + 3 * 4", "        14 N\n"},
      {"\"ABC\" = \"AB\"", ".T. L\n"},
      {"CTOD(\"03/15/93\") + 3", "03/18/93 D\n"},
      {"NIL", "NIL U\n"},
      {"RIGHT(space(4)+RTRIM(\"123  \"),4)", " 123 C\n"},
  };
  for (const auto& c : cases) {
    Outcome r = kovadb({"eval", c.expr});
    EXPECT_EQ(r.code, 0) << c.expr;
    EXPECT_EQ(r.out, c.out) << c.expr;
    EXPECT_EQ(r.err, "") << c.expr;
  }
  // Words are joined, so an unquoted expression works too.
  EXPECT_EQ(kovadb({"eval", "1", "+", "2"}).out, "         3 N\n");
}

TEST(KovadbEval, ErrorsGoToStderrWithExitCode1) {
  const struct { const char* expr; const char* err; } cases[] = {
      {"1+", "syntax error at column 3\n"},
      {"XYZ", "undefined identifier XYZ\n"},
      {"\"A\" + 1", "type mismatch\n"},
      {"NOSUCH()", "missing EXTERNAL NOSUCH\n"},
      {"SPACE(1000000000)", "expression error\n"},
      {"7 / 0", "zero divide\n"},
  };
  for (const auto& c : cases) {
    Outcome r = kovadb({"eval", c.expr});
    EXPECT_EQ(r.code, 1) << c.expr;
    EXPECT_EQ(r.out, "") << c.expr;
    EXPECT_EQ(r.err, c.err) << c.expr;
  }
}

TEST(Kovadb, UnknownOrMissingCommandShowsUsage) {
  Outcome none = kovadb({});
  EXPECT_EQ(none.code, 2);
  EXPECT_NE(none.err.find("kovadb eval EXPR"), std::string::npos);
  Outcome bad = kovadb({"frobnicate"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("unknown command frobnicate"), std::string::npos);
  EXPECT_EQ(kovadb({"eval"}).code, 2);
}

}  // namespace
}  // namespace kova::test
