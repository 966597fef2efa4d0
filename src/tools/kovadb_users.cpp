// kovadb users: the suite's user table "KOVAPAS.CFG" that the sign-in reads, kept
// in its stored form (scrambled passwords, the program field, the barred menu codes)
// under the table's locks, so that it can be changed while stations are signed in.
#include <dirent.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>

#include "kovadb_commands.h"
#include "kovadb_common.h"
#include "kovadb_station.h"
#include "services/table/table.h"
#include "services/value/error.h"
#include "services/value/text.h"
#include "shell/login.h"

namespace kova::tools {
namespace {

const char* const kUsersUsage = "users DIR list|add NAME|remove NAME|passwd NAME|exclude NAME CODES";

// The longest password the sign-in's field takes.
constexpr size_t kPasswordMax = 7;
// The menu codes a user can be barred from: shipping log, configuration, reports, utilities.
constexpr std::string_view kMenuCodes = "1456";
// How long a change waits for another station's lock on the user table: 30 s in all.
constexpr int kLockAttempts = 600;
constexpr int kLockWaitMs = 50;

// The user table's name in DIR, found without regard to case as the program does.
std::string user_table_path(const std::string& dir) {
  std::string base = dir.empty() ? "." : dir;
  if (DIR* d = ::opendir(base.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (text::iequal(e->d_name, shell::kUserTable)) {
        std::string found = base + "/" + e->d_name;
        ::closedir(d);
        return found;
      }
    }
    ::closedir(d);
  }
  return base + "/" + std::string(shell::kUserTable);
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// The layout a new user table gets: what the sign-in and the other programs read. It
// is made whole under a name of its own and linked to its place, so that of two
// `users add` at once neither replaces the table the other has already written to.
void create_user_table(KovadbStation& s, const std::string& path) {
  const std::string work = path + ".$" + std::to_string(::getpid());
  table::Table::create(
      *s.io, s.clock, work,
      {{"NAME", 'C', 20, 0}, {"PASSWORD", 'C', 10, 0}, {"PROGRAM", 'C', 10, 0}, {"EXCLUDE", 'C', 10, 0}});
  const int linked = ::link(work.c_str(), path.c_str()) == 0 ? 0 : errno;
  ::unlink(work.c_str());
  if (linked != 0 && linked != EEXIST)
    throw RuntimeError(ErrorKind::OpenError, "cannot create the user table").with_subject(path).with_os_error(linked);
}

struct UserFields {
  int name = -1, password = -1, program = -1, exclude = -1;
};

// The fields the sign-in reads; a table without one of them is not a user table.
bool user_fields(table::Table& t, UserFields& f, std::ostream& err) {
  f = {t.field_index("NAME"), t.field_index("PASSWORD"), t.field_index("PROGRAM"), t.field_index("EXCLUDE")};
  for (auto [index, name] : {std::pair{f.name, "NAME"}, std::pair{f.password, "PASSWORD"},
                             std::pair{f.program, "PROGRAM"}, std::pair{f.exclude, "EXCLUDE"}}) {
    if (index < 0) {
      err << "kovadb: " << t.path() << " has no field " << name << ": not a user table the sign-in can read\n";
      return false;
    }
    if (t.fields()[static_cast<size_t>(index)].type != 'C') {
      err << "kovadb: " << t.path() << ": field " << name << " is not a character field\n";
      return false;
    }
  }
  return true;
}

int width(table::Table& t, int field) { return t.fields()[static_cast<size_t>(field)].len; }

std::string text_at(table::Table& t, int field) { return text::alltrim(t.get(field).text()); }

// A record this program's sign-in reads: PROGRAM empty or naming this program.
bool for_us(table::Table& t, const UserFields& f) {
  const std::string program = t.get(f.program).text();
  return text::alltrim(program).empty() || program.starts_with(shell::kProgramTag);
}

// The first live record of this program for NAME (case-blind), or 0.
uint32_t find_user(table::Area& a, const UserFields& f, const std::string& name) {
  table::Table& t = a.table();
  for (uint32_t r = 1; r <= a.lastrec(); ++r) {
    a.go_to(r);
    if (!a.deleted() && for_us(t, f) && text::iequal(text_at(t, f.name), text::alltrim(name))) return r;
  }
  return 0;
}

// The live record of this program that the sign-in would take for this password, or 0.
uint32_t find_password(table::Area& a, const UserFields& f, const std::string& password) {
  table::Table& t = a.table();
  for (uint32_t r = 1; r <= a.lastrec(); ++r) {
    a.go_to(r);
    if (!a.deleted() && for_us(t, f) && shell::de_crypt(t.get(f.password).text()) == password) return r;
  }
  return 0;
}

// One line of standard input, or what is typed at the terminal without echo.
bool read_secret(const char* prompt, std::istream& in, std::string& out) {
  const bool tty = &in == &std::cin && ::isatty(STDIN_FILENO);
  termios saved{};
  if (tty) {
    std::cerr << prompt << std::flush;
    ::tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  const bool got = static_cast<bool>(std::getline(in, out));
  if (tty) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::cerr << "\n";
  }
  if (!out.empty() && out.back() == '\r') out.pop_back();
  return got;
}

// A password the sign-in can match: 1 to 7 characters, no surrounding blanks, and a
// stored form the comparison does not trim or that fits the field.
bool check_password(const std::string& pw, int field_width, std::ostream& err) {
  if (pw.empty()) {
    err << "kovadb: an empty password is never accepted by the sign-in\n";
    return false;
  }
  if (pw.size() > kPasswordMax) {
    err << "kovadb: a password has at most " << kPasswordMax << " characters (the sign-in takes no more)\n";
    return false;
  }
  if (pw.front() == ' ' || pw.back() == ' ') {
    err << "kovadb: a password cannot begin or end with a blank (the sign-in drops them)\n";
    return false;
  }
  if (std::any_of(pw.begin(), pw.end(), [](char c) { return static_cast<unsigned char>(c) < 32; })) {
    err << "kovadb: a password holds no control characters\n";
    return false;
  }
  const std::string stored = shell::en_crypt(pw);
  if (stored.size() > static_cast<size_t>(field_width)) {
    err << "kovadb: the password field holds " << field_width << " characters\n";
    return false;
  }
  if (stored.front() == ' ' || stored.back() == ' ') {
    err << "kovadb: this password cannot be stored (its stored form would begin or end with a blank): choose another\n";
    return false;
  }
  return true;
}

// The new password, asked twice at a terminal.
bool ask_password(std::istream& in, const std::string& name, std::string& pw, std::ostream& err) {
  if (!read_secret(("Password for " + name + ": ").c_str(), in, pw)) {
    err << "kovadb: no password given\n";
    return false;
  }
  if (&in == &std::cin && ::isatty(STDIN_FILENO)) {
    std::string again;
    if (!read_secret("Again: ", in, again) || again != pw) {
      err << "kovadb: the two passwords differ; nothing changed\n";
      return false;
    }
  }
  return true;
}

// Barred menu codes: each of 1 4 5 6 at most once, in that order; "" bars nothing.
bool normal_codes(const std::string& given, std::string& out, std::ostream& err) {
  out.clear();
  for (char c : given) {
    if (kMenuCodes.find(c) == std::string_view::npos) {
      err << "kovadb: menu code '" << c << "' is none of 1 (shipping log), 4 (configuration), 5 (reports), "
          << "6 (utilities)\n";
      return false;
    }
  }
  for (char c : kMenuCodes)
    if (given.find(c) != std::string::npos) out += c;
  return true;
}

// Waits for the user table's file lock, saying once that it waits.
bool take_file_lock(KovadbStation& s, std::ostream& err) {
  table::Area& a = s.ws.current();
  for (int attempt = 1; attempt <= kLockAttempts; ++attempt) {
    if (a.flock()) return true;
    if (attempt == 1) err << "kovadb: waiting for another station's lock on " << a.table().path() << "\n";
    s.clock.sleep_ms(kLockWaitMs);
  }
  err << "kovadb: " << a.table().path() << " stayed locked by another station for 30 s; nothing changed\n";
  return false;
}

struct Unlock {
  table::Area& a;
  ~Unlock() {
    try {
      a.unlock();
    } catch (...) {
      // Closing the table releases its locks in any case.
    }
  }
};

int list_users(table::Area& a, const UserFields& f, std::ostream& out) {
  table::Table& t = a.table();
  const int w = std::max(width(t, f.name), 4);
  auto pad = [](std::string s, int n) { return s.size() < static_cast<size_t>(n) ? s.append(n - s.size(), ' ') : s; };
  out << pad("NAME", w) << "  " << pad("PROGRAM", width(t, f.program)) << "  EXCLUDE\n";
  for (uint32_t r = 1; r <= a.lastrec(); ++r) {
    a.go_to(r);
    if (a.deleted()) continue;
    out << pad(text_at(t, f.name), w) << "  " << pad(text_at(t, f.program), width(t, f.program)) << "  "
        << text_at(t, f.exclude) << "\n";
  }
  return 0;
}

int add_user(KovadbStation& s, const UserFields& f, const std::string& name, std::istream& in, std::ostream& out,
             std::ostream& err) {
  table::Area& a = s.ws.current();
  table::Table& t = a.table();
  if (name.empty() || name.size() > static_cast<size_t>(width(t, f.name))) {
    err << "kovadb: a user's name has 1 to " << width(t, f.name) << " characters\n";
    return kFaults;
  }
  std::string pw;
  if (!ask_password(in, name, pw, err) || !check_password(pw, width(t, f.password), err)) return kFaults;
  if (!take_file_lock(s, err)) return kFaults;
  Unlock unlock{a};
  // Checked under the lock, so that two adds at once cannot both take a name.
  if (find_user(a, f, name) != 0) {
    err << "kovadb: user " << name << " already exists\n";
    return kFaults;
  }
  if (find_password(a, f, pw) != 0) {
    err << "kovadb: another user has this password, and the sign-in tells users apart by password alone\n";
    return kFaults;
  }
  if (!a.append_blank()) {
    err << "kovadb: " << t.path() << ": the new record could not be locked\n";
    return kFaults;
  }
  a.replace({{"NAME", Value::chr(name)},
             {"PASSWORD", Value::chr(shell::en_crypt(pw))},
             {"PROGRAM", Value::chr(std::string(text::alltrim(shell::kProgramTag)))},
             {"EXCLUDE", Value::chr("")}});
  a.commit();
  out << "added " << name << "\n";
  return 0;
}

// remove, passwd and exclude: one user's record, changed under its record lock.
int change_user(KovadbStation& s, const UserFields& f, const std::string& verb, const Args& args, std::istream& in,
                std::ostream& out, std::ostream& err) {
  table::Area& a = s.ws.current();
  table::Table& t = a.table();
  const std::string& name = args[2];
  std::string codes, pw;
  if (verb == "exclude" && !normal_codes(args[3], codes, err)) return kFaults;
  if (verb == "exclude" && codes.size() > static_cast<size_t>(width(t, f.exclude))) {
    err << "kovadb: the EXCLUDE field holds " << width(t, f.exclude) << " codes\n";
    return kFaults;
  }
  if (verb == "passwd" && (!ask_password(in, name, pw, err) || !check_password(pw, width(t, f.password), err)))
    return kFaults;
  // The file lock keeps a password unique while it is checked and stored.
  if (!take_file_lock(s, err)) return kFaults;
  Unlock unlock{a};
  const uint32_t r = find_user(a, f, name);
  if (r == 0) {
    err << "kovadb: no user " << name << " for this program in " << t.path() << "\n";
    return kFaults;
  }
  if (verb == "passwd") {
    const uint32_t holder = find_password(a, f, pw);
    if (holder != 0 && holder != r) {
      err << "kovadb: another user has this password, and the sign-in tells users apart by password alone\n";
      return kFaults;
    }
  }
  a.go_to(r);
  if (verb == "remove")
    a.delete_record();
  else if (verb == "passwd")
    a.replace("PASSWORD", Value::chr(shell::en_crypt(pw)));
  else
    a.replace("EXCLUDE", Value::chr(codes));
  a.commit();
  out << (verb == "remove" ? "removed " : "changed ") << text_at(t, f.name) << "\n";
  return 0;
}

int cmd_users(const Args& args, std::istream& in, std::ostream& out, std::ostream& err) {
  if (args.size() < 2) return usage(err, kUsersUsage);
  const std::string& verb = args[1];
  const size_t want = verb == "list" ? 2 : verb == "exclude" ? 4 : 3;
  const bool known = verb == "list" || verb == "add" || verb == "remove" || verb == "passwd" || verb == "exclude";
  if (!known || args.size() != want) return usage(err, kUsersUsage);
  if (!args[0].empty() && ::access(args[0].c_str(), F_OK) != 0) {
    err << "kovadb: no directory " << args[0] << "\n";
    return kFaults;
  }
  KovadbStation s;
  const std::string path = user_table_path(args[0]);
  if (!exists(path)) {
    if (verb != "add") {
      err << "kovadb: no user table " << path << " (every name signs in while there is none)\n";
      return kFaults;
    }
    create_user_table(s, path);
  }
  if (!s.ws.use(path)) {
    err << "kovadb: " << path << " is in use elsewhere (held exclusively)\n";
    return kFaults;
  }
  UserFields f;
  if (!user_fields(s.ws.current().table(), f, err)) return kFaults;
  if (verb == "list") return list_users(s.ws.current(), f, out);
  if (verb == "add") return add_user(s, f, args[2], in, out, err);
  return change_user(s, f, verb, args, in, out, err);
}

}  // namespace

const std::vector<TableCommand>& user_commands() {
  static const std::vector<TableCommand> commands = {{"users", kUsersUsage, cmd_users}};
  return commands;
}

}  // namespace kova::tools
