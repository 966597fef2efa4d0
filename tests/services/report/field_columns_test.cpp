// A column that is a bare field is printed from the field's stored bytes; it must give
// exactly what the same value gives through an expression. Both forms print over a
// table of awkward stored bytes and the whole printed texts are compared.
#include <gtest/gtest.h>

#include <fstream>
#include <span>

#include "report_fixture.h"

namespace kova::test {
namespace {

using report::ReportRequest;

// ODD: what other programs and damaged files leave in the fields, one record each.
const std::vector<FieldSpec> kOdd = {{"NAME", 'C', 20, 0}, {"QTY", 'N', 6, 0},  {"PRICE", 'N', 8, 2},
                                     {"TINY", 'N', 4, 2},  {"BIG", 'N', 17, 2}, {"WHEN", 'D', 8, 0},
                                     {"OK", 'L', 1, 0},    {"NOTE", 'M', 10, 0}};

struct OddRecord {
  bool deleted;
  std::string name, qty, price, tiny, big, when, ok;
  std::string note;  // memo text
};

using namespace std::string_literals;

const OddRecord kRecords[] = {
    {false, "BOLT", "    12", "  123.45", "0.50", "    9999999999.99", "20240315", "T", "one;two\r\nthree"},
    {false, "WASHER", "   -12", " -123.45", "-.50", "   -999999999.99", "20231231", "F", ""},
    {false, "", "      ", "        ", "    ", "                 ", "        ", " ", ""},
    {false, "STARS", "******", "********", "****", "*****************", "00000000", "?", "alpha beta gamma delta"},
    {false, "PLUS", "    +5", "   +1.5 ", "+.5 ", "+1               ", "20230231", "y", "a\nb\rc\x8d\nd"},
    {false, "ZEROS", "000012", "00012.50", "00.0", "00000000000000.00", "2024031 ", "n", ""},
    {false, "MINUS ZERO", "    -0", "   -0.00", "-.00", "            -0.00", "19991231", "t", ";"},
    {false, "LEFT", "12    ", "1.5     ", "1   ", "12.5             ", "20000229", "Y", ""},
    {false, "NULS\0\0\0\0X"s, "\0\0\0\0"s + "12", "\0\0\0\0\0\0\0\0"s, "\0\0\0\0"s,
     "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"s, "\0\0\0\0\0\0\0\0"s, "\0"s, ""},
    {false, "GARBAGE", "1x2   ", "  12.3.4", "1.x ", "      12.34abcdef", "ABCDEFGH", "X", ""},
    {false, "HALF CENTS", "     0", "   2.675", ".005", "             .005", "20240101", "F", ""},
    {true, "DELETED", "    99", "   99.99", ".99 ", "            99.99", "20240102", "T", "gone"},
    {false, "SMALL", "     1", "    0.05", " .05", "            -0.05", "20240103", "F", ""},
    {false, "WIDE", "999999", "99999.99", "9.99", " 9999999999999.99", "20240104", "T", ""},
    {false, "TOO LONG", "-99999", "-9999.99", "-.99", "99999999999999.99", "20240105", "F", ""},
    {false, "SIXTEEN DIGITS", "     7", "       7", "   7", "9999999999999999.", "20240106", "T", ""},
    {false, "A;SEMI;COLONED NAME", "     3", "    3.00", "3.00", "              3.1", "20240107", "T", ""},
    {true, "ALSO DELETED", "     4", "    4.00", ".40 ", "                4", "20240108", "F", ""},
    {false, "LONGER WORDS THAN IT", "    -1", "   -0.01", "-.01", "-0000000000000.01", "20240109", "F", ""},
};

// Every column shows a field; widths and decimals differ from the fields' own.
constexpr const char* kColumns[][4] = {
    // contents, width, decimals, total
    {"NAME", "8", "0", "no"},   {"QTY", "6", "0", "yes"},   {"QTY", "4", "0", "no"},       {"ODD->QTY", "9", "2", "no"},
    {"PRICE", "8", "2", "yes"}, {"PRICE", "10", "3", "no"}, {"PRICE", "9", "1", "no"},     {"PRICE", "8", "0", "no"},
    {"TINY", "5", "2", "yes"},  {"TINY", "5", "0", "no"},   {"TINY", "3", "4", "no"},      {"BIG", "20", "2", "yes"},
    {"BIG", "20", "5", "no"},   {"BIG", "17", "0", "no"},   {"WHEN", "8", "0", "no"},      {"WHEN", "5", "0", "yes"},
    {"OK", "3", "0", "no"},     {"NOTE", "12", "0", "no"},  {"ODD->NAME", "30", "0", "no"}};

// The form with each column's contents as given, or, for a field name, passed through
// IIF(), which gives the same value by way of an expression.
template <size_t N>
std::string form_of(const char* const (&columns)[N][4], bool through_expression, const std::string& extra = {}) {
  std::string source = "page width = 255\nlines per page = 12\nleft margin = 3\n" + extra;
  for (const auto& c : columns) {
    const std::string contents = c[0];
    const bool field = contents.find('(') == std::string::npos;
    source += "column\n  contents = " +
              (through_expression && field ? "IIF(.T., " + contents + ", " + contents + ")" : contents) +
              "\n  heading = " + contents + "\n  width = " + c[1] + "\n  decimals = " + c[2] + "\n  total = " + c[3] +
              "\n";
  }
  return source;
}

std::string odd_form(bool through_expression, const std::string& extra = {}) {
  return form_of(kColumns, through_expression, extra);
}

class FieldColumns : public ::testing::Test, public ReportFixture {
 protected:
  void SetUp() override {
    std::vector<Session::Row> rows;
    for (const OddRecord& r : kRecords) {
      Session::Row row(kOdd.size());
      row.back() = Value::memo(r.note);
      rows.push_back(row);
    }
    s.make_table("ODD.DBF", kOdd, rows);
    write_stored_bytes(s.dir().file("ODD.DBF"));
    s.use("ODD.DBF");
    s.rt().db.current().go_top();
  }

  // Overwrites every record's flag and fields but the memo's block number.
  static void write_stored_bytes(const std::string& path) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char head[12];
    f.read(reinterpret_cast<char*>(head), sizeof head);
    const size_t header_len = head[8] | (head[9] << 8), record_len = head[10] | (head[11] << 8);
    for (size_t n = 0; n < std::size(kRecords); ++n) {
      const OddRecord& r = kRecords[n];
      const std::string* bytes[] = {&r.name, &r.qty, &r.price, &r.tiny, &r.big, &r.when, &r.ok};
      std::string record = r.deleted ? "*" : " ";
      for (size_t i = 0; i < std::size(bytes); ++i) {
        std::string field = *bytes[i];
        field.resize(static_cast<size_t>(kOdd[i].len), ' ');
        record += field;
      }
      f.seekp(static_cast<std::streamoff>(header_len + n * record_len));
      f.write(record.data(), static_cast<std::streamsize>(record.size()));
    }
  }

  // The whole printed text, line ends and trailing blanks included.
  std::string printed(const std::string& source, ReportRequest request = {}) {
    s.rt().db.current().go_top();
    report::StringSink sink(true);
    request.destination = &sink;
    const report::Form form = report::read_frm(report::write_frm(report::parse_form_source(source)));
    EXPECT_TRUE(report::print_report(s.rt(), form, request));
    return sink.text();
  }

  void expect_same(const std::string& extra = {}, ReportRequest request = {}) {
    const std::string from_bytes = printed(odd_form(false, extra), request);
    const std::string through_expression = printed(odd_form(true, extra), request);
    EXPECT_EQ(from_bytes, through_expression) << extra << "\n"
                                              << plain_lines(from_bytes) << "\n---\n"
                                              << plain_lines(through_expression);
  }
};

TEST_F(FieldColumns, PrintExactlyWhatTheirValuesPrint) {
  expect_same();
  // The stored bytes did reach the fields: the plus sign and the NULs read as numbers,
  // overflow stars as 0, a field wider than its column as stars.
  const std::string text = plain_lines(printed(odd_form(false)));
  EXPECT_NE(text.find("PLUS          5 ****"), std::string::npos) << text;
  EXPECT_NE(text.find("NULS         12 ****"), std::string::npos) << text;
  EXPECT_NE(text.find("STARS         0 ****      0.00     0.00"), std::string::npos) << text;
}

TEST_F(FieldColumns, PrintExactlyWhatTheirValuesPrintWithDeletedRecordsHiddenAndFilters) {
  s.rt().db.set_deleted(true);
  expect_same();
  ReportRequest positive;
  positive.filter = [this] {
    const Value v = evaluate(s.rt().expr(), "QTY > 0 .OR. OK");
    return v.is_logic() && v.truth();
  };
  expect_same({}, positive);
  s.rt().db.current().set_filter("PRICE <> 0");
  expect_same();
}

TEST_F(FieldColumns, PrintExactlyWhatTheirValuesPrintInGroupsAndSummaries) {
  expect_same("group = OK\ngroup heading = Sure\nsubgroup = WHEN\ndouble spacing = yes\n");
  expect_same("group = OK\nsummary = yes\n");
}

// Fields after an expression are read where the expression left the program: on the
// record it moved to, in the area it selected, in the table it opened there.
TEST_F(FieldColumns, FieldsAfterAnExpressionAreReadWhereItLeftThings) {
  s.make_table("OTHER.DBF", {{"QTY", 'N', 9, 3}, {"NAME", 'C', 5, 0}, {"PRICE", 'C', 8, 0}},
               {{Value::num(1.5, 3), Value::chr("OTHER"), Value::chr("NOPRICE")}});
  s.rt().funcs.add_program("STEP", [this](ExprContext&, std::span<const Value>) {
    if (!s.rt().db.current().eof()) s.rt().db.current().skip(1);
    return Value::chr("");
  });
  s.rt().funcs.add_program("AWAY", [this](ExprContext&, std::span<const Value>) {
    s.rt().db.select(s.rt().db.selected() == 1 ? 2 : 1);
    return Value::chr("");
  });
  bool other_open = true;  // in area 2, else ODD.DBF under the same alias
  s.rt().funcs.add_program("REOPEN", [this, &other_open](ExprContext&, std::span<const Value>) {
    s.rt().db.select(2);
    other_open = !other_open;
    s.use(other_open ? "OTHER.DBF" : "ODD.DBF", "OTHER");
    return Value::chr("");
  });
  constexpr const char* kMoving[][4] = {
      {"NAME", "8", "0", "no"},     {"QTY", "6", "0", "yes"},   {"STEP()", "1", "0", "no"}, {"NAME", "8", "0", "no"},
      {"PRICE", "8", "2", "yes"},   {"AWAY()", "1", "0", "no"}, {"NAME", "8", "0", "no"},   {"QTY", "9", "3", "yes"},
      {"REOPEN()", "1", "0", "no"}, {"PRICE", "8", "2", "no"},  {"QTY", "9", "1", "yes"},   {"AWAY()", "1", "0", "no"}};
  auto print_from_area_one = [&](bool through_expression) {
    s.rt().db.select(2);
    s.use("OTHER.DBF", "OTHER");
    other_open = true;
    s.rt().db.select(1);
    return printed(form_of(kMoving, through_expression));
  };
  const std::string from_bytes = print_from_area_one(false);
  const std::string through_expression = print_from_area_one(true);
  EXPECT_EQ(from_bytes, through_expression) << plain_lines(from_bytes) << "\n---\n" << plain_lines(through_expression);
  EXPECT_NE(from_bytes.find("NOPRICE"), std::string::npos) << plain_lines(from_bytes);
}

}  // namespace
}  // namespace kova::test
