/*
 * Asks which kind of file a copy or append works with and turns the answer into a word for
 * prompts, a data form for the engine and a file name. The menu's result is the CopyKind itself,
 * which the other functions switch on.
 */
#include "utilities/copy_kinds.h"

#include "services/runtime/runtime.h"
#include "utilities/util_common.h"

namespace kova::utilities {

CopyKind ask_kind(Runtime& rt, bool for_copy) {
  rt.screen.say(8, 5, for_copy ? "Type of Copy To: " : "Type of Append: ");
  if (for_copy) {
    rt.at_prompt(8, 25, "Standard", "Create A Normal Database (.DBF)           ");
    rt.at_prompt(8, 38, "SDF", "Create A System Data Format ASCII File    ");
    rt.at_prompt(8, 46, "DELIMITED", "Create An ASCII File With Comma Delimiters");
    rt.at_prompt(8, 60, "STRUCTURE", "Create An Empty & Normal Database (.DBF)  ");
  } else {
    rt.at_prompt(8, 25, "Standard", "Append From A Normal Database (.DBF)           ");
    rt.at_prompt(8, 38, "SDF", "Append From A System Data Format ASCII File    ");
    rt.at_prompt(8, 46, "DELIMITED", "Append From An ASCII File With Comma Delimiters");
  }
  rt.vars.declare_private("OPT", Value::num(1));
  // The number of the chosen prompt is cast straight to the enum, so prompts must be added in enum
  // order: DELIMITED is third and becomes 3.
  return static_cast<CopyKind>(rt.menu_to("OPT"));
}

std::string kind_word(CopyKind kind) {
  switch (kind) {
    case CopyKind::Sdf: return "SDF File";
    case CopyKind::Delimited: return "DELIMITED File";
    default: return "Database";
  }
}

table::DataForm data_form(CopyKind kind) {
  switch (kind) {
    case CopyKind::Sdf: return table::DataForm::Sdf;
    case CopyKind::Delimited: return table::DataForm::Delimited;
    default: return table::DataForm::Table;
  }
}

// PARTS becomes PARTS.TXT for SDF and PARTS.DBF for a structure copy; PARTS.OLD stays as typed.
std::string with_default_extension(std::string_view name, CopyKind kind) {
  if (before_dot(name).size() != name.size()) return std::string(name);
  const bool text = kind == CopyKind::Sdf || kind == CopyKind::Delimited;
  return std::string(name) + (text ? ".TXT" : ".DBF");
}

}  // namespace kova::utilities
