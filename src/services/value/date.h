// Calendar dates as Julian day numbers (0 = the empty date) and the MM/DD/YY format,
// with two-digit years read into the window 1950-2049.
#pragma once

#include <string>
#include <string_view>

#include "services/value/value.h"

namespace kova::date {

struct Ymd {
  int year = 0, month = 0, day = 0;
};

// 0 when the date is not a real calendar day.
DayNumber from_ymd(int year, int month, int day);
Ymd to_ymd(DayNumber d);  // {0,0,0} for the empty date

// CTOD: "03/15/93", "3/5/93", "03/15/1993"; blanks or an impossible day give the empty date.
DayNumber ctod(std::string_view text);
// DTOC: "03/15/93"; the empty date gives "  /  /  ".
std::string dtoc(DayNumber d);
// DTOS: "19930315"; the empty date gives 8 blanks.
std::string dtos(DayNumber d);
// The stored form of a date field (YYYYMMDD); blanks, zeros or junk give the empty date.
DayNumber from_dtos(std::string_view yyyymmdd);

int year(DayNumber d);
int month(DayNumber d);
int day(DayNumber d);
int dow(DayNumber d);             // 1 = Sunday ... 7 = Saturday; 0 for the empty date
std::string cmonth(DayNumber d);  // "March"; "" for the empty date
std::string cdow(DayNumber d);    // "Friday"; "" for the empty date

}  // namespace kova::date
