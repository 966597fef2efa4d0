// The record layouts of every table the shipping log creates or opens: file name,
// directory setting, fields in order and index files with their key expressions.
#pragma once

#include <span>
#include <string_view>

#include "services/value/field_def.h"

namespace kova::data {

struct IndexSpec {
  std::string_view file;  // "LOGHEAD.NTX"
  std::string_view key;   // "LOG"
};

struct TableLayout {
  std::string_view file;     // "LOGHEAD.DBF"
  std::string_view dir_var;  // "D_DBLOC"; empty for the current directory rules
  std::span<const FieldSpec> fields;
  std::span<const IndexSpec> indexes;
};

const TableLayout& loghead();
const TableLayout& logdet();
const TableLayout& shippers();
const TableLayout& customer();
const TableLayout& inv();
const TableLayout& pdriver();
// The help table: made empty by the first-run set-up when no station has one, never
// filled by the program (its texts are written by the users).
const TableLayout& kovahelp();

// Every table the first-run set-up creates, in the order it creates them.
std::span<const TableLayout* const> created_tables();

// 1 (the deleted mark) + the sum of the field widths.
int record_length(const TableLayout& t);

}  // namespace kova::data
