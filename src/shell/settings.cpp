/*
 * Keeps the shell's settings as public variables of the runtime, from their declaration through
 * the first-run values to their save file. public_vars declares the names, fills the two menu
 * arrays from fixed texts and resets the sign-in variables. setting_defaults gives D_ variables
 * their starting values, asking the file service whether the sibling programs' tables are there.
 * save_settings and restore_settings move variables between the runtime and a file. The state
 * lives in rt.vars, so order matters: a restore after setting_defaults replaces defaults with
 * saved values, while the reverse order would overwrite what was restored.
 */
#include "shell/settings.h"

#include <string>

#include "services/runtime/runtime.h"
#include "services/value/error.h"
#include "services/vars/savefile.h"
#include "shell/colorset.h"

namespace kova::shell {

// The trailing blanks belong to the texts and keep the entries equally wide. The array is static,
// so the returned reference stays valid after the call.
const std::array<std::string_view, 18>& arrmisc_texts() {
  static constexpr std::array<std::string_view, 18> texts = {
      "APPEND FROM      ", "BROWSE DATABASES ", "COPY (.DBF) TO   ", "CREATE DATABASE  ", "DELETE RECORDS   ",
      "ERASE FILE       ", "EXIT TO DOS      ", "INDEX A DATABASE ", "LIST FIELDS      ", "PACK DATABASE    ",
      "MODIFY DATABASE  ", "RECALL RECORDS   ", "RETURN TO MENU   ", "RUN (DOS COMMAND)", "SIMPLE EDITOR    ",
      "SORT DATABASE    ", "TYPE (PRINT) FILE", "ZAP DATABASE     "};
  return texts;
}

const std::array<std::string_view, 14>& arrcon_texts() {
  static constexpr std::array<std::string_view, 14> texts = {
      "Company Name        ", "Company Address     ", "Company Telephone   ", "Default Shipper     ",
      "Inventory Location  ", "POS Location        ", "Customer Location   ", "Current Directory   ",
      "Report Printer Type ", "Report Printer Port ", "Visual Indexing     ", "Auto Daily Indexing ",
      "Color               ", "High Intensity      "};
  return texts;
}

namespace {

// save_settings selects by the D_ prefix, so a setting named otherwise would be declared here but
// left out of the file.
constexpr std::array<std::string_view, 18> kSettings = {
    "D_NAME",  "D_ADDR1", "D_ADDR2", "D_CITY",   "D_TELE",   "D_SHIPPER", "D_INVLOC", "D_POSLOC", "D_CUSLOC",
    "D_DBLOC", "D_PRINT", "D_PORT",  "D_VISUAL", "D_AINDEX", "D_COLOR",   "D_INTEN",  "D_MODULE", "D_CUSTMEMO"};

constexpr std::array<std::string_view, 17> kShared = {
    "THEUSER", "P_EXCLUDE", "ARRSHIP", "OPT1", "KEYSTROKE", "ARRTEMP", "ARRTEMP1", "ARRTEMP2", "ARRTEMP3",
    "NUM",     "X",         "RC",      "TEMP", "XTEMP",     "CC",      "H",        "GET_DATA"};

// resize cuts as well as fills: "555-555-5555" at width 14 gains two blanks, while a text longer
// than its width would lose its end.
Value padded(std::string_view text, size_t width) {
  std::string s(text);
  s.resize(width, ' ');
  return Value::chr(std::move(s));
}

template <size_t N>
Value text_array(const std::array<std::string_view, N>& texts) {
  Value a = Value::array(N);
  for (size_t i = 0; i < N; ++i) a.elements()[i] = Value::chr(std::string(texts[i]));
  return a;
}

// "\KOVAINV\" when the sibling program's table is there on the current drive.
Value sibling_dir(Runtime& rt, std::string_view dir, std::string_view table) {
  const std::string d(dir);
  // `dir` must end in a backslash, because the table name is joined to it directly: "\KOVAINV\"
  // and "INV.DBF" give "\KOVAINV\INV.DBF".
  return Value::chr(rt.files.file(d + std::string(table)) ? d : std::string());
}

}  // namespace

void public_vars(Runtime& rt) {
  for (std::string_view name : kSettings) rt.vars.declare_public(name);
  for (std::string_view name : kShared) rt.vars.declare_public(name);
  for (std::string_view name : colour_names()) rt.vars.declare_public(name);
  rt.vars.declare_public("ARRMISC");
  rt.vars.declare_public("ARRCON");
  // Both arrays get their full size first; present() then shows the message before the texts are
  // filled in.
  rt.vars.set("ARRMISC", Value::array(arrmisc_texts().size()));
  rt.vars.set("ARRCON", Value::array(arrcon_texts().size()));
  rt.screen.clear_to_end_of_row(24, 0);
  rt.screen.say(24, 0, "Loading Arrays");
  rt.os.terminal.present();
  rt.vars.set("ARRMISC", text_array(arrmisc_texts()));
  rt.vars.set("ARRCON", text_array(arrcon_texts()));
  // Assigned rather than just declared, so calling this again also signs out whoever was signed
  // in.
  rt.vars.set("THEUSER", Value::chr(""));
  rt.vars.set("P_EXCLUDE", Value::chr("#"));
}

void setting_defaults(Runtime& rt) {
  rt.vars.set("D_NAME", padded("YOUR COMPANY, INC", 30));
  rt.vars.set("D_ADDR1", padded("Attn: Accounts Receivable", 30));
  rt.vars.set("D_ADDR2", padded("P.O. Box 1234", 30));
  rt.vars.set("D_CITY", padded("Anycity, ST 555555-5555", 30));
  rt.vars.set("D_TELE", padded("555-555-5555", 14));
  rt.vars.set("D_INVLOC", sibling_dir(rt, "\\KOVAINV\\", "INV.DBF"));
  rt.vars.set("D_CUSLOC", sibling_dir(rt, "\\KOVAAR\\", "CUSTOMER.DBF"));
  rt.vars.set("D_POSLOC", sibling_dir(rt, "\\KOVAPOS\\", "INVOICE.DBF"));
  rt.vars.set("D_COLOR", Value::logic(true));
  rt.vars.set("D_INTEN", Value::logic(true));
  rt.vars.set("D_PRINT", Value::chr("STANDARD"));
  rt.vars.set("D_PORT", Value::chr("1"));
  rt.vars.set("D_VISUAL", Value::logic(true));
  rt.vars.set("D_AINDEX", Value::logic(true));
  rt.vars.set("D_SHIPPER", Value::chr("UPS"));
  rt.vars.set("D_MODULE", Value::chr("KOVALOG"));
  rt.vars.set("D_DBLOC", Value::chr(""));
}

// The save-file layer names the host path; the operator knows the DOS name.
void save_settings(Runtime& rt, std::string_view dos_name) {
  try {
    savefile::save(rt.os.fs, rt.host_path(dos_name), rt.vars, "D_*");
  } catch (RuntimeError& e) {
    // The error is caught by reference, changed in place and passed on with a bare throw, so the
    // caller receives the same error under the DOS name.
    e.with_subject(std::string(dos_name));
    throw;
  }
}

void restore_settings(Runtime& rt, std::string_view dos_name) {
  try {
    savefile::restore(rt.os.fs, rt.host_path(dos_name), rt.vars);
  } catch (RuntimeError& e) {
    e.with_subject(std::string(dos_name));
    throw;
  }
}

}  // namespace kova::shell
