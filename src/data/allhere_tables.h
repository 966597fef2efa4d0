// The first-run set-up's files: the tables made through structure work tables with
// their sample records, the printer selection "PDRIVER.CFG", the printer drivers and
// the start batch file "KOVAL.BAT".
#pragma once

#include <string>
#include <string_view>

#include "data/layouts.h"

namespace kova {
class Runtime;
}

namespace kova::data {

// Where the printer files go: "\KOVA\" when "\KOVA\MENU.BAT" exists, else the
// current directory ("").
std::string kova_menu_dir(Runtime& rt);

// Makes the table `dos_name` with exactly the layout's fields, through the structure
// table "<short name>.$$$" in the current directory (erased again, also when the
// creation fails), then appends the sample records. Errors go to the handler; a step
// it asks to retry runs again.
void make_table(Runtime& rt, const TableLayout& layout, const std::string& dos_name);

// The customer, inventory, log header, log detail and shippers tables that are missing,
// each with its message on row 24.
void make_missing_tables(Runtime& rt);
// "PDRIVER.CFG" with PD_NAME "NO Printer Selected" when no selection exists.
void make_printer_selection(Runtime& rt);
// "PDRIVER.DBF" with the four drivers when it exists neither here nor in "\KOVA\".
void make_printer_drivers(Runtime& rt);
// An empty help table "KOVAHELP.DBF" with its memo file and index in the current
// directory when no help table exists there or in "\KOVA\".
// The help table's files are copied from `shipped_dir` when the installation has them
// there, else made empty from its layout.
void make_help_table(Runtime& rt, const std::string& shipped_dir = {});
// The manual as D_MODULE + ".DOC" in the current directory when that file is missing
// and a text is given.
void make_manual(Runtime& rt, std::string_view text);
// "KOVAL.BAT" when it is missing: the environment line and the start line.
void make_start_batch(Runtime& rt);

// The two lines of "KOVAL.BAT", each ended by CR LF.
std::string_view start_batch_text();

}  // namespace kova::data
