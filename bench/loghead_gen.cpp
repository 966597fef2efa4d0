// LOGHEAD records built from a seed and the record number alone, so that any record
// can be made again (the append benchmarks make the ones after the last).
#include "bench/loghead_gen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/layouts.h"
#include "services/value/date.h"

namespace kova::bench {
namespace {

// pick() takes a draw modulo the table's length, so adding, removing or moving an entry in these
// tables changes the records that a given seed produces.
const char* const kFirst[] = {
    "James",   "Mary",    "John",    "Linda",   "Robert",  "Susan",   "Michael", "Karen",   "David",   "Nancy",
    "William", "Betty",   "Richard", "Helen",   "Joseph",  "Sandra",  "Thomas",  "Donna",   "Charles", "Carol",
    "Daniel",  "Ruth",    "Matthew", "Sharon",  "Anthony", "Laura",   "Mark",    "Sarah",   "Paul",    "Kim",
    "Steven",  "Deborah", "Andrew",  "Jessica", "Kenneth", "Shirley", "George",  "Cynthia", "Joshua",  "Angela",
    "Brian",   "Melissa", "Edward",  "Brenda",  "Ronald",  "Amy",     "Timothy", "Anna",    "Jason",   "Rebecca"};
const char* const kLast[] = {
    "Smith",    "Johnson", "Williams", "Brown",   "Jones",    "Garcia",   "Miller",  "Davis",   "Rodriguez",
    "Martinez", "Wilson",  "Anderson", "Taylor",  "Thomas",   "Moore",    "Jackson", "Martin",  "Lee",
    "Thompson", "White",   "Harris",   "Clark",   "Lewis",    "Robinson", "Walker",  "Young",   "Allen",
    "King",     "Wright",  "Scott",    "Torres",  "Nguyen",   "Hill",     "Flores",  "Green",   "Adams",
    "Nelson",   "Baker",   "Hall",     "Rivera",  "Campbell", "Mitchell", "Carter",  "Roberts", "Kovac",
    "Novak",    "Horvat",  "Keldwin",  "Petrov",  "Larsen",   "Olsen",    "Fischer", "Weber",   "Becker",
    "Schulz",   "Hoffman", "Koch",     "Richter", "Klein",    "Wolf",     "Neumann", "Schwarz", "Zimmer",
    "Braun",    "Krause",  "Meyer",    "Lang",    "Frank",    "Berg",     "Dahl",    "Lund",    "Holm",
    "Strand",   "Moreau",  "Laurent",  "Dubois",  "Lefebvre", "Rossi",    "Russo",   "Ferrari"};
const char* const kWord[] = {
    "Hardware",   "Supply",   "Industrial", "Electric",   "Plumbing",  "Lumber",   "Marine",   "Farm",     "Auto",
    "Office",     "Medical",  "Dental",     "Paper",      "Packaging", "Tool",     "Steel",    "Glass",    "Paint",
    "Garden",     "Feed",     "Pet",        "Sports",     "Outdoor",   "Camera",   "Computer", "Printing", "Sign",
    "Welding",    "Machine",  "Fastener",   "Bearing",    "Pump",      "Valve",    "Filter",   "Safety",   "Uniform",
    "Janitorial", "Chemical", "Lab",        "Restaurant", "Bakery",    "Dairy",    "Produce",  "Meat",     "Coffee",
    "Candy",      "Toy",      "Book",       "Music",      "Northern",  "Southern", "Eastern",  "Western",  "Central",
    "Coastal",    "Valley",   "Mountain",   "Lakeside",   "Riverside", "Harbor"};
const char* const kSuffix[] = {"Inc", "Co", "LLC", "Ltd", "Corp", "& Sons", "Bros", "Group", "Supply", "Depot"};
const char* const kCity[] = {"Springfield", "Riverside",  "Franklin",   "Greenville", "Bristol",     "Clinton",
                             "Fairview",    "Salem",      "Madison",    "Georgetown", "Arlington",   "Ashland",
                             "Burlington",  "Manchester", "Oxford",     "Milton",     "Newport",     "Jackson",
                             "Dayton",      "Lexington",  "Auburn",     "Dover",      "Hudson",      "Kingston",
                             "Marion",      "Portland",   "Winchester", "Cleveland",  "Centerville", "Mount Vernon"};
const char* const kState[] = {"AL", "AZ", "CA", "CO", "CT", "FL", "GA", "IL", "IN", "IA", "KS", "KY", "MA", "MD", "MI",
                              "MN", "MO", "NC", "NJ", "NY", "OH", "OK", "OR", "PA", "SC", "TN", "TX", "VA", "WA", "WI"};
const char* const kStreet[] = {"Main St",         "Oak Ave",         "Maple Dr",    "Cedar Ln", "Elm St",  "Pine Rd",
                               "Washington Blvd", "Industrial Pkwy", "Commerce Dr", "Park Ave", "Lake Rd", "Hill St",
                               "River Rd",        "Mill St",         "Church St",   "Broadway"};
const char* const kShipper[] = {"UPS GROUND",    "UPS 2ND DAY", "UPS NEXT DAY", "FEDEX GROUND",    "FEDEX EXPRESS",
                                "USPS PRIORITY", "USPS PARCEL", "OUR TRUCK",    "CUSTOMER PICKUP", "YELLOW FREIGHT",
                                "ROADWAY",       "CONWAY",      "DHL",          "BEST WAY",        "COURIER"};
const char* const kTerms[] = {"NET 30", "NET 10", "2/10 NET 30", "COD", "PREPAID", "NET 60", "DUE ON RECEIPT"};
const char* const kType[] = {"RET", "WHL", "DST", "GOV", "EDU", "OEM"};
const char* const kFob[] = {"ORIGIN", "DESTINATION", "SHIPPING POINT", "PLANT"};
const char* const kBy[] = {"ANNA", "BOB", "CARLOS", "DANA", "EVE", "FRANK", "GRETA", "HANS"};
const char* const kSales[] = {"AB", "JK", "MR", "TS", "LW", "PQ", "HZ", "DN", "CC", "RB"};
const char* const kClass[] = {"A", "B", "C", "D", "X"};
const char* const kComment[] = {
    "Call before delivery", "Leave at loading dock", "Fragile - handle with care", "Back order to follow",
    "Rush order",           "Deliver mornings only", "Signature required",         "Partial shipment"};

// N is deduced from the array itself, so the index stays in range when a table grows or shrinks.
template <size_t N>
const char* pick(const char* const (&list)[N], uint64_t r) {
  return list[r % N];
}

// splitmix64: a fast generator whose stream is fixed by its start value.
struct Rng {
  uint64_t s;
  uint64_t next() {
    // The state moves by a fixed odd step, so it runs through all 2^64 values before repeating;
    // the lines below only mix a copy of it into the result.
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1; n must not be 0.
  uint64_t below(uint64_t n) { return next() % n; }
};

// Writes the fields of one record in order into a buffer of R bytes.
class RecordWriter {
 public:
  explicit RecordWriter(std::string& out) : out_(out) {
    // Filling with blanks first gives the live flag its blank and supplies the padding, so the
    // methods below write only the characters they have.
    out_.assign(static_cast<size_t>(data::record_length(data::loghead())), ' ');
  }
  // Left-aligned: text longer than the field is cut to its width, and shorter or empty text leaves
  // blanks on the right.
  void chr(std::string_view text) {
    const size_t w = next_width();
    std::memcpy(&out_[pos_], text.data(), std::min(text.size(), w));
    pos_ += w;
  }
  // A number held as an integer in units of 10^-dec, written as STR(value, w, dec).
  void num(int64_t scaled) {
    // Must be read before next_width(), which moves field_no_ on to the next field.
    const int dec = data::loghead().fields[field_no_].dec;
    const size_t w = next_width();
    const bool neg = scaled < 0;
    uint64_t u = neg ? static_cast<uint64_t>(-scaled) : static_cast<uint64_t>(scaled);
    char digits[32];
    size_t n = 0;
    // Digits are collected from the lowest up. With dec = 2, -1234 gives 4 3 . 2 1 - and ends up
    // as -12.34.
    for (int d = 0; d < dec; ++d, u /= 10) digits[n++] = static_cast<char>('0' + u % 10);
    if (dec > 0) digits[n++] = '.';
    // Runs at least once so that a value below one keeps its leading zero: 5 with dec = 2 becomes
    // 0.05, and 0 becomes 0.00.
    do {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u > 0);
    if (neg) digits[n++] = '-';
    // The generated values always fit their fields.
    for (size_t i = 0; i < n && i < w; ++i) out_[pos_ + w - 1 - i] = digits[i];
    pos_ += w;
  }
  // Day number 0 stands for no date and leaves the field blank.
  void date(DayNumber d) { chr(d == 0 ? std::string() : date::dtos(d)); }
  void logic(bool b) { chr(b ? "T" : "F"); }

 private:
  // Moves on to the next field as a side effect, so each writing method calls it exactly once.
  size_t next_width() { return static_cast<size_t>(data::loghead().fields[field_no_++].len); }

  std::string& out_;
  size_t pos_ = 1;  // byte 0 is the live flag
  size_t field_no_ = 0;
};

// A word followed by a number ("Suite 120"), built without temporaries.
std::string tagged(const char* word, uint64_t number) {
  char t[40];
  std::snprintf(t, sizeof t, "%s%llu", word, static_cast<unsigned long long>(number));
  return t;
}

std::string clock_text(Rng& rng) {
  char t[16];
  // Hours run from 07 to 17, minutes and seconds from 00 to 59.
  std::snprintf(t, sizeof t, "%02u:%02u:%02u", static_cast<unsigned>(7 + rng.below(11)),
                static_cast<unsigned>(rng.below(60)), static_cast<unsigned>(rng.below(60)));
  return t;
}

// Seven name patterns, equally likely, mix people, places and trades so that the names begin in
// many ways and also share prefixes.
std::string ship_name(Rng& rng) {
  std::string s;
  switch (rng.below(7)) {
    case 0:
      s = std::string(pick(kLast, rng.next())) + " " + pick(kWord, rng.next()) + " " + pick(kSuffix, rng.next());
      break;
    case 1: s = std::string(pick(kFirst, rng.next())) + " " + pick(kLast, rng.next()); break;
    case 2:
      s = std::string(pick(kWord, rng.next())) + " " + pick(kWord, rng.next()) + " " + pick(kSuffix, rng.next());
      break;
    case 3:
      s = std::string(pick(kLast, rng.next())) + ", " + pick(kLast, rng.next()) + " & " + pick(kSuffix, rng.next());
      break;
    case 4:
      s = std::string(pick(kLast, rng.next())) + " " + pick(kWord, rng.next()) + tagged(" #", 1 + rng.below(999));
      break;
    case 5:
      s = std::string(pick(kCity, rng.next())) + " " + pick(kWord, rng.next()) + " " + pick(kSuffix, rng.next());
      break;
    default:
      s = std::string(pick(kFirst, rng.next())) + " " + pick(kLast, rng.next()) + " " + pick(kWord, rng.next());
      break;
  }
  // The longest name these tables can give, "Mount Vernon Restaurant & Sons", is exactly 30
  // characters; longer words added to the tables would be cut here.
  if (s.size() > 30) s.resize(30);
  return s;
}

}  // namespace

// Copies the same layout that RecordWriter takes its widths from, so a table created with these
// fields matches the generated records.
std::vector<FieldSpec> loghead_fields() { return {data::loghead().fields.begin(), data::loghead().fields.end()}; }

LogHeadGenerator::LogHeadGenerator(uint64_t seed) : seed_(seed) {}

// Each record starts its own random stream, so it can be made without making those before it. Some
// draws happen only when a condition holds, which shifts the later values of that record but never
// those of another.
void LogHeadGenerator::record(uint32_t n, std::string& out) {
  Rng rng{seed_ * 0x100000001B3ull + n};
  // The first draw is thrown away; using it would move every value below along by one and change
  // all records.
  rng.next();
  RecordWriter w(out);
  static const DayNumber kFirstDay = date::from_ymd(2019, 1, 2);
  // 350 records share an entry day, so n = 1 to 349 fall on the first day and n = 350 on the next.
  // The day goes back to the start at n = 1,015,000, beyond the default million.
  const DayNumber entered = kFirstDay + static_cast<DayNumber>((n / 350) % 2900);

  // The added 100000000 keeps the text at nine digits up to n = 899,999,999, so it sorts in the
  // same order as the numbers.
  w.chr(std::to_string(100000000ull + n));                                             // LOG: unique, in entry order
  // The product crowds the numbers towards the low end, so some customers occur far more often
  // than others. The range is 1 to 1 + 19 * 999 + 999 = 19,981.
  w.num(static_cast<int64_t>(1 + rng.below(20) * rng.below(1000) + rng.below(1000)));  // CUSTOMER
  w.num(static_cast<int64_t>(1 + rng.below(999998)));                                  // INVOICE
  w.chr(ship_name(rng));                                                               // SHIPNAME
  // Two records in three get a first and last name; the others leave the field blank.
  w.chr(rng.below(3) ? std::string(pick(kFirst, rng.next())) + " " + pick(kLast, rng.next()) : std::string());
  w.chr(std::to_string(1 + rng.below(9999)) + " " + pick(kStreet, rng.next()));
  // One record in four has a suite, from 100 to 999.
  w.chr(rng.below(4) == 0 ? tagged("Suite ", 100 + rng.below(900)) : std::string());
  w.chr(pick(kCity, rng.next()));
  w.chr(pick(kState, rng.next()));
  {
    char zip[16];
    const unsigned z = static_cast<unsigned>(10000 + rng.below(89999));
    // One in three gets the longer ZIP+4 form, such as 12345-0042.
    if (rng.below(3) == 0)
      std::snprintf(zip, sizeof zip, "%05u-%04u", z, static_cast<unsigned>(rng.below(10000)));
    else
      std::snprintf(zip, sizeof zip, "%05u", z);
    w.chr(zip);
    char phone[20];
    std::snprintf(phone, sizeof phone, "(%03u) %03u-%04u", static_cast<unsigned>(200 + rng.below(800)),
                  static_cast<unsigned>(200 + rng.below(800)), static_cast<unsigned>(rng.below(10000)));
    w.chr(phone);
  }
  w.chr(pick(kType, rng.next()));
  w.chr(pick(kTerms, rng.next()));
  w.chr(pick(kShipper, rng.next()));
  w.chr(pick(kFob, rng.next()));
  // Promised on the entry day or up to 14 days later.
  w.date(entered + static_cast<DayNumber>(rng.below(15)));  // PROMISED
  w.date(entered);                                          // DATE
  w.chr(clock_text(rng));                                   // TIME
  // Four orders in five have shipped; this one draw governs both the date and the time, so they
  // are filled or blank together.
  const bool shipped = rng.below(5) != 0;
  // Shipping comes 1 to 5 days after entry, and 0 makes date() write blanks.
  w.date(shipped ? entered + static_cast<DayNumber>(1 + rng.below(5)) : 0);  // SHIPDATE
  w.chr(shipped ? clock_text(rng) : std::string());                          // SHIPTIME
  w.chr(pick(kBy, rng.next()));
  w.chr(pick(kSales, rng.next()));
  w.chr(rng.below(2) ? tagged("PO", 10000 + rng.below(900000)) : std::string());
  w.logic(rng.below(10) == 0);                                                                    // SC
  const int64_t subtotal = static_cast<int64_t>(rng.below(2500000));                              // cents
  // One in four is untaxed; the rest run from 4000 to 8875 in steps of 125, that is 4% to 8.875%.
  const int64_t rate = static_cast<int64_t>(rng.below(4) == 0 ? 0 : 4000 + 125 * rng.below(40));  // 1e-5
  // Adding half the divisor rounds to the nearest cent: 1000 cents at rate 8250 is 82.5 cents,
  // stored as 83. The product can pass 32 bits, hence int64_t.
  const int64_t taxes = (subtotal * rate + 50000) / 100000;
  // Two orders in three carry freight, 5.00 to 204.99.
  const int64_t freight = static_cast<int64_t>(rng.below(3) ? 500 + rng.below(20000) : 0);
  w.num(subtotal);
  w.num(freight);
  // One in twenty draws a reduction of up to 49.99. It is not part of the totals below.
  w.num(rng.below(20) == 0 ? -static_cast<int64_t>(rng.below(5000)) : 0);  // ADJUST
  w.num(taxes);
  w.num(rng.below(2) ? subtotal + taxes + freight : 0);       // PAID
  // Drawn separately from PAID, so a record may have both amounts, either one or neither.
  w.num(rng.below(8) == 0 ? subtotal + taxes + freight : 0);  // COD
  // Computed above for the taxes but written only here, where the layout has its field.
  w.num(rate);
  w.chr(pick(kClass, rng.next()));
  w.num(static_cast<int64_t>(1 + rng.below(5)));  // WHSE
  w.chr(tagged("Z", 1 + rng.below(8)));
  // From 0.100 to 2000.099.
  w.num(static_cast<int64_t>(100 + rng.below(2000000)));  // WEIGHT, thousandths
  w.chr(rng.below(6) == 0 ? tagged("P", 1 + rng.below(99)) : std::string());
  // The last field of the layout; four records in five leave it blank.
  w.chr(rng.below(5) == 0 ? pick(kComment, rng.next()) : "");
}

}  // namespace kova::bench
