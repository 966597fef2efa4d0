// The sample records the first-run set-up writes into each table it creates, so that
// a new installation shows something in every screen, and the four printer drivers.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/layouts.h"
#include "services/value/value.h"

namespace kova::data {

// Field name and value; fields not named stay blank, zero or false.
using SampleRecord = std::vector<std::pair<std::string_view, Value>>;

// The records for a new table of that layout, in the order they are appended; `today`
// and `time_now` ("HH:MM:SS") stamp the dated fields.
std::vector<SampleRecord> sample_records(const TableLayout& table, DayNumber today, const std::string& time_now);

}  // namespace kova::data
