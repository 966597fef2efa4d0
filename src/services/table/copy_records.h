// What COPY TO, SORT TO and APPEND FROM share: the records taken from a work area
// (filter, SET DELETED, order, FOR and WHILE), field lists, and new tables written in
// bulk at a temporary name that takes the target's name only once complete.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/expr/expression.h"
#include "services/table/table.h"

namespace kova::table {

class Area;
class Workspace;

// Compiles a FOR or WHILE text (empty: none); a syntax error is an expression error
// that names the text.
std::optional<Expression> compile_condition(std::string_view text);

// Visits the records a command takes from area `n`: from the top in the controlling
// order, or from the current record when WHILE is given (as the language scopes it),
// past the records the filter or SET DELETED hide, those meeting FOR, stopping at the
// first that fails WHILE. The table's buffer holds the visited record. Returns the
// number visited.
uint64_t scan_area(Workspace& ws, int n, std::string_view for_cond, std::string_view while_cond,
                   const std::function<void(Table&)>& visit);

// The fields a FIELDS list names, in its order (all fields when empty); a name that
// is no field of the table is an "undefined identifier" naming it. `alias->NAME` is
// taken as NAME.
std::vector<int> choose_fields(const Table& t, const std::vector<std::string>& names, const char* command);

// The structure of the chosen fields, for a new table.
std::vector<FieldSpec> specs_of(const Table& t, const std::vector<int>& chosen);

// An open error when the file exists and another open holds it.
void require_not_in_use(io::FileIO& io, const std::string& path);

// A new table filled in bulk. It is created beside the target under a temporary name
// (with its memo file); finish() renames both over the target, any other way out
// removes them and leaves an earlier table of the target's name as it was.
class NewTable {
 public:
  NewTable(io::FileIO& io, Clock& clock, const std::string& target, const std::vector<FieldSpec>& fields);
  ~NewTable();
  NewTable(const NewTable&) = delete;
  NewTable& operator=(const NewTable&) = delete;

  const std::vector<FieldDesc>& fields() const { return table_->fields(); }
  uint32_t record_len() const { return table_->header().record_len; }
  // A blank record (R bytes) to fill in; valid until the next call.
  char* add_record();
  // Stores a memo text for the record being filled; the field's stored bytes.
  std::string memo(std::string_view text);
  // Writes what is left, counts the records and renames the files; the count.
  uint32_t finish();

 private:
  void flush();
  io::FileIO& io_;
  std::string target_, temp_;
  std::unique_ptr<Table> table_;
  std::string batch_;
  uint32_t staged_ = 0;
  bool has_memo_ = false;
  bool done_ = false;
};

}  // namespace kova::table
