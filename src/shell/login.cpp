/*
 * Signs a user in through the public variable THEUSER, which holds first what is typed and
 * afterwards the user's name. With THEUSER already filled, getpass returns at once; otherwise it
 * draws the frame and asks for a password if the user table exists, or for a name alone if not.
 * The password path depends on f_getpas leaving work area 1 on the matching record, from which the
 * name and the exclusions are then read. Later, barred tests menu choices against those
 * exclusions.
 */
#include "shell/login.h"

#include <string>

#include "services/runtime/runtime.h"
#include "services/value/error.h"
#include "shell/colorset.h"
#include "shell/helpers.h"

namespace kova::shell {

namespace {

constexpr int kTop = 12, kBottom = 16;
constexpr size_t kNameWidth = 30;
constexpr size_t kPasswordWidth = 7;
// The input field is white on white, so the password cannot be read off the screen.
constexpr std::string_view kPasswordColours = "W+/N,W/W";

void set_text(Runtime& rt, std::string_view name, std::string value) {
  rt.vars.set(name, Value::chr(std::move(value)));
}

void draw_frame(Runtime& rt) {
  use_colour(rt, "BLUE");
  rt.screen.clear_rect(13, 0, 15, 79);
  rt.screen.box(kTop, 0, kBottom, 79);
  rt.screen.box(13, 1, 15, 78);
}

bool ask_name(Runtime& rt, const std::string& under) {
  use_colour(rt, "WHITE");
  rt.screen.set_cursor(true);
  set_text(rt, "THEUSER", std::string(kNameWidth, ' '));
  GetOptions named;
  named.valid_call = [&rt] { return Value::logic(!alltrim(rt.vars.text_of("THEUSER")).empty()); };
  rt.at_say_get(14, 5, "Enter Your Name: ", "M->THEUSER", named);
  const ReadResult r = rt.read();
  // Put back before the result is tested, so the frame goes away after Esc as well.
  rt.screen.restore(kTop, 0, kBottom, 79, under);
  return !r.escaped && !alltrim(rt.vars.text_of("THEUSER")).empty();
}

// A missing field raises an error, while a field that is not text counts as empty.
std::string field_text(table::Table& t, std::string_view field) {
  const int i = t.field_index(field);
  if (i < 0) throw RuntimeError(ErrorKind::UndefinedIdentifier).with_subject(std::string(field));
  const Value v = t.get(i);
  return v.is_text() ? v.text() : std::string();
}

// The table must be open in area 1 before the READ, because the field's valid condition searches
// it through f_getpas.
bool ask_password(Runtime& rt, const std::string& table_name, const std::string& under) {
  rt.screen.setcolor(kPasswordColours);
  rt.screen.set_cursor(true);
  rt.db.select(1);
  if (!rt.db.use(rt.host_path(table_name), {})) throw RuntimeError(ErrorKind::OpenError).with_subject(table_name);
  set_text(rt, "THEUSER", std::string(kPasswordWidth, ' '));
  GetOptions known;
  known.valid_call = [&rt] { return Value::logic(f_getpas(rt)); };
  rt.at_say_get(14, 5, "Enter Your Password: ", "M->THEUSER", known);
  const ReadResult r = rt.read();
  rt.screen.restore(kTop, 0, kBottom, 79, under);
  use_colour(rt, "WHITE");
  // A READ can also end without passing the valid condition (CLEAR GETS from a bound
  // key), so the password is looked up once more before it is trusted.
  if (r.escaped || alltrim(rt.vars.text_of("THEUSER")).empty() || !f_getpas(rt)) return false;
  table::Table& users = rt.db.area(1).table();
  // The record pointer still stands on the match just found. From here THEUSER holds the name, so
  // f_getpas can no longer be used to check the password.
  set_text(rt, "THEUSER", field_text(users, "NAME"));
  set_text(rt, "P_EXCLUDE", alltrim(field_text(users, "EXCLUDE")));
  return true;
}

}  // namespace

char menu_code(int choice) {
  static constexpr char kCodes[] = {'1', '5', '4', '6'};
  return choice >= 1 && choice <= 4 ? kCodes[choice - 1] : 0;
}

// Code 0 is ruled out first, so a choice outside 1 to 4 is never barred. With P_EXCLUDE "56",
// choices 2 and 4 are barred.
bool barred(Runtime& rt, int choice) {
  const char code = menu_code(choice);
  return code != 0 && rt.vars.text_of("P_EXCLUDE").find(code) != std::string::npos;
}

// Trimming comes before counting, so leading blanks do not shift the positions. "GMI" gives "HOL":
// G+1, M+2, I+3.
std::string de_crypt(std::string_view scrambled) {
  const std::string text = alltrim(scrambled);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    out += static_cast<char>((static_cast<unsigned char>(text[i]) + i + 1) % 256);
  return out;
}

std::string en_crypt(std::string_view password) {
  std::string out;
  out.reserve(password.size());
  // Adding 256 first keeps the difference from going below zero. "AB" becomes "@@": 65-1 and 66-2
  // are both 64.
  for (size_t i = 0; i < password.size(); ++i)
    out += static_cast<char>((static_cast<unsigned char>(password[i]) + 256 - (i + 1) % 256) % 256);
  return out;
}

bool f_getpas(Runtime& rt) {
  const std::string typed = alltrim(rt.vars.text_of("THEUSER"));
  if (typed.empty()) return false;
  table::Area& users = rt.db.area(1);
  table::Table& t = users.table();
  const int password = t.field_index("PASSWORD");
  const int program = t.field_index("PROGRAM");
  if (password < 0 || program < 0)
    throw RuntimeError(ErrorKind::UndefinedIdentifier).with_subject(password < 0 ? "PASSWORD" : "PROGRAM");
  for (users.go_top(); !users.eof(); users.skip(1)) {
    if (users.deleted()) continue;
    const Value stored = t.get(password);
    const Value prog = t.get(program);
    const std::string prog_text = prog.is_text() ? prog.text() : std::string();
    // The PROGRAM text is compared untrimmed because the tag ends in a blank, which keeps out
    // longer names that merely begin alike.
    const bool for_us = alltrim(prog_text).empty() || prog_text.starts_with(kProgramTag);
    if (for_us && stored.is_text() && de_crypt(stored.text()) == typed) return true;
  }
  return false;
}

bool getpass(Runtime& rt) {
  ProcFrame frame(rt, "GETPASS");
  // Both are publics of the shell; declared here too so that a sign-in outlives us.
  rt.vars.declare_public("THEUSER");
  rt.vars.declare_public("P_EXCLUDE");
  // "#" is no menu code, so it bars nothing; exclusions already held as text are kept.
  if (!rt.vars.find("P_EXCLUDE")->is_text()) set_text(rt, "P_EXCLUDE", "#");
  if (!alltrim(rt.vars.text_of("THEUSER")).empty()) return true;
  const std::string under = rt.screen.save(kTop, 0, kBottom, 79);
  draw_frame(rt);
  const std::string table_name = rt.vars.text_of("D_DBLOC") + std::string(kUserTable);
  const bool signed_in = rt.files.file(table_name) ? ask_password(rt, table_name, under) : ask_name(rt, under);
  // A refused sign-in must not leave a typed password in a public variable.
  if (!signed_in) set_text(rt, "THEUSER", "");
  return signed_in;
}

}  // namespace kova::shell
