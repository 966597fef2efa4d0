// Calendar dates as Julian day numbers and their texts: MM/DD/YY for people (two-digit
// years read into 1950-2049) and YYYYMMDD as date fields store them.
#include "services/value/date.h"

#include <cstdint>

namespace kova::date {

namespace {

// Converts between calendar dates, day numbers and two text forms, with from_ymd() and to_ymd() as
// the centre that the others go through. A date that does not exist or cannot be read becomes
// kEmptyDate, and to_ymd() turns that into year 0, which the functions after it test for. No
// function here throws; bad input shows only as the empty date, blanks, an empty text or 0.
constexpr int kMinYear = 1;
// Four digits are also the most that the year in dtos() has room for.
constexpr int kMaxYear = 9999;
// from_ymd(1, 1, 1) and from_ymd(9999, 12, 31): day numbers outside count as empty.
constexpr DayNumber kFirstDay = 1721426;
constexpr DayNumber kLastDay = 5373484;

// So 2024 and 2000 are leap years and 1900 is not.
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, as it indexes the table; from_ymd() tests that before it calls
  // this.
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads up to `max_digits` digits after any blanks; -1 when there is none.
int read_number(std::string_view t, size_t& i, int max_digits, int& digits) {
  while (i < t.size() && t[i] == ' ') ++i;
  int v = 0;
  digits = 0;
  while (i < t.size() && is_digit(t[i]) && digits < max_digits) {
    // Reading stops at max_digits and leaves the rest in place: of "123/" two digits give 12, and
    // the separator expected next then fails on the 3. The limit also keeps v from overflowing.
    v = v * 10 + (t[i++] - '0');
    ++digits;
  }
  return digits == 0 ? -1 : v;
}

bool read_separator(std::string_view t, size_t& i) {
  // A blank before a separator is not skipped, so "1 /2/99" is no date, while "1/ 2/99" is. The
  // two separators of a date need not be alike.
  if (i < t.size() && (t[i] == '/' || t[i] == '-' || t[i] == '.')) {
    ++i;
    return true;
  }
  return false;
}

void put2(std::string& s, size_t at, int v) {
  s[at] = static_cast<char>('0' + v / 10 % 10);
  s[at + 1] = static_cast<char>('0' + v % 10);
}

}  // namespace

DayNumber from_ymd(int year, int month, int day) {
  if (year < kMinYear || year > kMaxYear || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
    return kEmptyDate;
  // Gregorian calendar to Julian day number (Fliegel and Van Flandern).
  const int64_t a = (14 - month) / 12;
  // Years are counted from March, which puts the leap day at the very end; January and February (a
  // = 1) belong to the year before.
  const int64_t y = year + 4800 - a;
  // March is 0 and February 11. For 1 January 2000, a = 1, y = 6799 and m = 10, and the sum below
  // gives 2451545.
  const int64_t m = month + 12 * a - 3;
  return static_cast<DayNumber>(day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045);
}

Ymd to_ymd(DayNumber d) {
  if (d < kFirstDay || d > kLastDay) return {};
  const int64_t a = int64_t{d} + 32044;
  // Undoes from_ymd() by taking off centuries (b), then years (e), then months (m): 146097 days
  // make 400 years and 1461 make 4. Day 2451545 gives b = 67, e = 99, f = 306 and m = 10, which is
  // 1 January 2000.
  const int64_t b = (4 * a + 3) / 146097;
  const int64_t c = a - 146097 * b / 4;
  const int64_t e = (4 * c + 3) / 1461;
  const int64_t f = c - 1461 * e / 4;
  const int64_t m = (5 * f + 2) / 153;
  Ymd out;
  out.day = static_cast<int>(f - (153 * m + 2) / 5 + 1);
  // m / 10 is 1 only for January and February (m = 10 and 11), which move back 12 months here and
  // on to the next year below.
  out.month = static_cast<int>(m + 3 - 12 * (m / 10));
  out.year = static_cast<int>(100 * b + e - 4800 + m / 10);
  return out;
}

DayNumber ctod(std::string_view text) {
  size_t i = 0;
  int digits = 0;
  const int month = read_number(text, i, 2, digits);
  if (month < 0 || !read_separator(text, i)) return kEmptyDate;
  const int day = read_number(text, i, 2, digits);
  if (day < 0 || !read_separator(text, i)) return kEmptyDate;
  int year = read_number(text, i, 4, digits);
  if (year < 0) return kEmptyDate;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size()) return kEmptyDate;  // a fifth year digit or other trailing text
  // The number of digits decides, not the value: "49" is 2049 and "50" is 1950, but "0050" stays
  // the year 50.
  if (digits <= 2) year += year >= 50 ? 1900 : 2000;
  return from_ymd(year, month, day);
}

std::string dtoc(DayNumber d) {
  const Ymd x = to_ymd(d);
  if (x.year == 0) return "  /  /  ";
  std::string s = "00/00/00";
  put2(s, 0, x.month);
  put2(s, 3, x.day);
  // The century is lost: 1924 is written as 24, which ctod() reads back as 2024. dtos() keeps all
  // four digits.
  put2(s, 6, x.year % 100);
  return s;
}

std::string dtos(DayNumber d) {
  const Ymd x = to_ymd(d);
  // Eight blanks keep the width of a date field, and from_dtos() reads them back as the empty
  // date.
  if (x.year == 0) return std::string(8, ' ');
  std::string s = "00000000";
  put2(s, 0, x.year / 100);
  put2(s, 2, x.year % 100);
  put2(s, 4, x.month);
  put2(s, 6, x.day);
  return s;
}

DayNumber from_dtos(std::string_view s) {
  // Only the first eight bytes are read; anything behind them is ignored.
  if (s.size() < 8) return kEmptyDate;
  int v[8];
  for (int k = 0; k < 8; ++k) {
    if (!is_digit(s[static_cast<size_t>(k)])) return kEmptyDate;  // blanks, NULs, junk
    v[k] = s[static_cast<size_t>(k)] - '0';
  }
  const int year = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
  return from_ymd(year, v[4] * 10 + v[5], v[6] * 10 + v[7]);
}

int year(DayNumber d) { return to_ymd(d).year; }
int month(DayNumber d) { return to_ymd(d).month; }
int day(DayNumber d) { return to_ymd(d).day; }

int dow(DayNumber d) {
  // Without this the empty date, day number 0, would come out as a Monday.
  if (to_ymd(d).year == 0) return 0;
  // Sunday is 1 and Saturday 7: for 2451545, 2451546 % 7 = 6 and the result is 7.
  return (d + 1) % 7 + 1;  // day number 0 fell on a Monday
}

std::string cmonth(DayNumber d) {
  static constexpr const char* kNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                           "July",    "August",   "September", "October", "November", "December"};
  const Ymd x = to_ymd(d);
  return x.year == 0 ? std::string() : std::string(kNames[x.month - 1]);
}

std::string cdow(DayNumber d) {
  static constexpr const char* kNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
  const int w = dow(d);
  return w == 0 ? std::string() : std::string(kNames[w - 1]);
}

}  // namespace kova::date
