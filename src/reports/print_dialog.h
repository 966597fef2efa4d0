// The printer-or-file dialog of the reports: "Send Output to Printer? (Y/N)", then
// a print-file name that may not name a file the program itself lives on.
#pragma once

#include <string>
#include <string_view>

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::reports {

// The extensions a print file may not have, as the reports menu keeps them in
// XSTRING: programs, tables, memos, settings and sources.
inline constexpr std::string_view kRefusedPrintExtensions = "EXE,COM,BAT,DBF,DBT,OVL,CFG,OBJ,LIB,CLP,PRG,LNK";
// Refused as well, so that a report is never written over the program's indexes,
// report forms, manual or save files.
inline constexpr std::string_view kOwnFileExtensions = "NTX,FRM,DOC,MEM";

// Whether a name may be a print file: not empty, its last three characters (upper
// case, trailing blanks dropped; a dot is not needed) not one of the extensions of
// XSTRING (the list above when XSTRING holds no text) nor of the program's own, and
// not a table, memo or index file that a work area has open.
bool print_file_allowed(Runtime& rt, std::string_view name);

struct PrintDialog {
  int row = 0, col = 0;            // where "Send Output to Printer? ..." starts
  int name_row = -1;               // "Enter File Name: "; -1: two rows below `row`
  std::string default_name;        // pre-filled print-file name, e.g. "LOGHEAD.TXT"
  int name_width = 40;             // the name's field is the default padded to this width
  std::string picture;             // e.g. "@S32"; empty: none
  bool cursor_off_for_bar = true;  // false: the cursor stays as it is while Y/N is asked
};

enum class PrintTarget { Abandoned, Printer, File };

struct PrintChoice {
  PrintTarget target = PrintTarget::Abandoned;
  std::string file_name;  // trimmed, as typed (for PrintTarget::File)
};

// Asks where the report goes and routes the printer there (_SETPRNT with D_PORT or
// with the name). Esc at the question or in the name abandons the report, routing
// nothing. The Y/N bar lies on the letters of "(Y/N)" and starts on "Y"; the cursor is
// off for the bar (unless the dialog keeps it) and on for the name.
PrintChoice print_or_file(Runtime& rt, const PrintDialog& dialog);

}  // namespace kova::reports
