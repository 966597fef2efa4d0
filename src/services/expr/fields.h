// How expressions reach table fields without knowing the table engine: the
// Workspace implements this interface and hands it to the evaluator.
#pragma once

#include <cstdint>
#include <string_view>

#include "services/value/value.h"

namespace kova {

// A field found by name: the work area (1..255) and the field's index in it (0-based).
struct FieldRef {
  int area = 0;
  int field = -1;
  bool valid() const { return field >= 0; }
};

// The raw bytes of a field in the record buffer, for fast key evaluation.
struct RawField {
  const char* bytes = nullptr;
  int len = 0;
  int dec = 0;
  char type = 'C';
};

class FieldAccess {
 public:
  virtual ~FieldAccess() = default;

  virtual int current_area() const = 0;
  // The area of an alias ("B", "LOGHEAD") or of a number written as text; 0 when none.
  virtual int area_of(std::string_view alias) const = 0;
  // The field of that name in the area, without regard to case; invalid when absent
  // or when nothing is open there.
  virtual FieldRef find_field(int area, std::string_view name) const = 0;
  // Changes whenever what is open in an area (or its structure) changes, so compiled
  // expressions may cache a FieldRef until it moves.
  virtual uint64_t layout_generation(int area) const = 0;

  // The field's value in the current record of its area (C, N, D, L or M).
  virtual Value field_value(FieldRef f) const = 0;
  // The field's stored bytes in the current record (not for memo text).
  virtual RawField raw_field(FieldRef f) const = 0;
  // The current record of an area, where raw_field's bytes lie, so that a reader of
  // many fields may find them at their offsets; valid until the record or the
  // area's layout changes. Null where there is none.
  virtual const char* record_bytes(int area) const {
    (void)area;
    return nullptr;
  }
};

// Where an implementation starts counting its layout generations: a random point far
// from any other instance's, so that a compiled expression's cached field is never
// taken for a field of another FieldAccess that later sits at the same address.
uint64_t first_layout_generation();

}  // namespace kova
