// Every command of kovadb: the table commands and the expression command, each
// taking the words after its name and returning the program's exit code.
#pragma once

#include <vector>

#include "kovadb_table.h"

namespace kova::tools {

// eval EXPR: prints the value as ? shows it, a blank and the type letter.
const std::vector<TableCommand>& eval_commands();

// append (APPEND FROM), index (INDEX ON) and seek (SEEK), through a work area.
const std::vector<TableCommand>& copy_commands();

// users DIR list|add|remove|passwd|exclude: the user table the sign-in reads.
const std::vector<TableCommand>& user_commands();

// export TABLE and import TABLE FROM FILE.csv: RFC 4180 CSV in UTF-8.
const std::vector<TableCommand>& csv_commands();

// The table commands followed by the others, in the order usage lists them.
std::vector<TableCommand> all_commands();

}  // namespace kova::tools
