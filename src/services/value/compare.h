// Comparison of values with SET EXACT OFF (partial comparison of character values)
// or ON, and the == operator.
#pragma once

#include "services/value/value.h"

namespace kova::compare {

// -1, 0, 1 for values of one comparable type; throws RuntimeError (type mismatch,
// model "_1 = _2" style given by the caller) when the types differ.
// Character values with exact OFF: when the right side is not longer than the left
// only its length is compared.
int compare(const Value& a, const Value& b, bool exact);
bool equal(const Value& a, const Value& b, bool exact);  // =
bool exactly_equal(const Value& a, const Value& b);      // ==

}  // namespace kova::compare
