// Field access over records held in memory, one per work area: what kovadb, tests
// and benchmarks use to evaluate expressions against fields without the table engine.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "services/expr/fields.h"
#include "services/value/field_def.h"

namespace kova {

class RecordFields : public FieldAccess {
 public:
  // Opens a layout in an area (1..255) with a blank record; replaces what was there.
  void open(int area, std::string alias, std::vector<FieldSpec> fields);
  void close(int area);
  void select(int area) { current_ = area; }

  // Stores the field's bytes, padded with blanks or cut to its width; for a memo
  // field, its text.
  void set(int area, std::string_view field, std::string_view bytes);

  int current_area() const override { return current_; }
  int area_of(std::string_view alias) const override;
  FieldRef find_field(int area, std::string_view name) const override;
  uint64_t layout_generation(int area) const override;
  Value field_value(FieldRef f) const override;
  RawField raw_field(FieldRef f) const override;

 private:
  struct Area {
    std::string alias;
    std::vector<FieldSpec> fields;
    std::vector<size_t> offsets;
    std::string record;
    std::map<int, std::string> memos;
    uint64_t generation = 0;
  };
  const Area* area(int n) const;

  std::map<int, Area> areas_;
  int current_ = 1;
  uint64_t next_generation_ = first_layout_generation();
};

}  // namespace kova
