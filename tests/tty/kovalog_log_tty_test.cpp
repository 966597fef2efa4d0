// A clerk's day with the shipping log in a real terminal: kovalog runs in tmux at
// 80 x 25, a log is added for a customer with two items, a line is deleted in the
// detail browse, and two stations add logs on one directory at the same moment.
// The tables are read back afterwards by an independent dBASE reader. Skipped where
// tmux is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "kovalog_fixture.h"
#include "pane_fixture.h"
#include "support/temp_dir.h"

namespace kova {
namespace {

bool sign_in_shown(const Pane& s) { return s.pane().find("Enter Your Name:") != std::string::npos; }

void sign_in(const Pane& s, const std::string& name) {
  ASSERT_TRUE(s.shows_at(14, 5, "Enter Your Name: ")) << s.pane();
  s.send(name + " Enter");
}

// From the start to the header browse of the log, signed in as `name`. A first run
// stuffs "3", which may ask for the name at once (and then run the third choice);
// otherwise choice 1 asks for it first.
void open_log(const Pane& s, const std::string& name, bool first_run) {
  const Settled start = start_settles(s, first_run);
  ASSERT_NE(start, Settled::Neither) << s.pane();
  if (start == Settled::SignIn) {
    sign_in(s, name);
    ASSERT_NO_FATAL_FAILURE(leave_first_configuration(s));
    ASSERT_TRUE(main_menu_standing(s)) << s.pane();
  }
  s.send("1");
  ASSERT_TRUE(within(8, [&] {
    return sign_in_shown(s) || s.pane().find(" SHIPPING LOG - HEADER RECORDS ") != std::string::npos;
  })) << s.pane();
  if (sign_in_shown(s)) sign_in(s, name);
  ASSERT_TRUE(s.shows_at(11, 24, " SHIPPING LOG - HEADER RECORDS ")) << s.pane();
  ASSERT_TRUE(s.shows_at(21, 2, "Esc (Exit)   F1 (Help)   F2 (Edit)   F3 (Detail)")) << s.pane();
}

void leave_log_and_quit(const Pane& s) {
  s.send("Escape");
  ASSERT_TRUE(main_menu_standing(s)) << s.pane();
  ASSERT_NO_FATAL_FAILURE(quit_from_main_menu(s));
}

std::string date_in_days(int days) {
  const std::time_t when = std::time(nullptr) + days * 86400;
  std::tm local{};
  localtime_r(&when, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%m/%d/%y", &local);
  return buf;
}

// The log tables as dbfread sees them: one line per header and per line.
constexpr const char* kReader = R"(import sys, dbfread
d = sys.argv[1]
head = dbfread.DBF(d + "/LOGHEAD.DBF", encoding="cp437", load=True)
det = dbfread.DBF(d + "/LOGDET.DBF", encoding="cp437", load=True)
for state, recs in (("live", head.records), ("deleted", head.deleted)):
    for r in recs:
        print("HEAD", state, r["LOG"], r["CUSTOMER"], r["BY"], r["SUBTOTAL"] or 0, r["TAXES"] or 0,
              r["WEIGHT"] or 0, r["TAXRATE"] or 0)
for state, recs in (("live", det.records), ("deleted", det.deleted)):
    for r in recs:
        print("LINE", state, r["LOG"], r["CUSTOMER"], r["ITEM"], r["QTY"] or 0, r["PRICE"] or 0,
              r["WEIGHT"] or 0, r["TAXABLE"])
)";

struct Head {
  bool live;
  std::string log, customer, by;
  double subtotal, taxes, weight, taxrate;
};
struct Line {
  bool live;
  std::string log, customer, item;
  double qty, price, weight;
  bool taxable;
};
struct Tables {
  std::vector<Head> heads;
  std::vector<Line> lines;
  std::string text;  // the reader's output, for messages
  const Head* head(const std::string& log) const {
    for (const Head& h : heads)
      if (h.log == log) return &h;
    return nullptr;
  }
  std::vector<Line> lines_of(const std::string& log, bool live) const {
    std::vector<Line> out;
    for (const Line& l : lines)
      if (l.log == log && l.live == live) out.push_back(l);
    return out;
  }
};

Tables read_tables(const test::TempDir& dir) {
  Tables t;
  const std::string script = dir.write("read_log.py", kReader);
  t.text = run("/usr/bin/python3 " + quoted(script) + " " + quoted(dir.path()) + " 2>&1");
  std::istringstream in(t.text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind, state;
    words >> kind >> state;
    if (kind == "HEAD") {
      Head h{};
      h.live = state == "live";
      words >> h.log >> h.customer >> h.by >> h.subtotal >> h.taxes >> h.weight >> h.taxrate;
      t.heads.push_back(h);
    } else if (kind == "LINE") {
      Line l{};
      std::string taxable;
      l.live = state == "live";
      words >> l.log >> l.customer >> l.item >> l.qty >> l.price >> l.weight >> taxable;
      l.taxable = taxable == "True";
      t.lines.push_back(l);
    }
  }
  return t;
}

// A header's totals agree with the sums over its live lines, as a new log's are set.
void expect_totals_follow_lines(const Tables& t, const std::string& log) {
  SCOPED_TRACE("log " + log);
  const Head* h = t.head(log);
  ASSERT_NE(h, nullptr) << t.text;
  double subtotal = 0, taxes = 0, weight = 0;
  for (const Line& l : t.lines_of(log, true)) {
    subtotal += l.qty * l.price;
    taxes += l.taxable ? l.qty * l.price * h->taxrate : 0;
    weight += l.qty * l.weight;
  }
  EXPECT_NEAR(h->subtotal, subtotal, 0.005) << t.text;
  EXPECT_NEAR(h->taxes, std::round(taxes * 100) / 100, 0.005) << t.text;
  EXPECT_NEAR(h->weight, weight, 0.0005) << t.text;
}

bool reader_available() { return system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") == 0; }

class KovalogLogTty : public ::testing::Test {
 protected:
  void SetUp() override {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  }
  test::TempDir dir;
};

// In the item chooser, picks the item under the bar and enters its price (empty
// keeps the item's) and quantity; the chooser comes back.
void add_item(const Pane& s, const std::string& price, const std::string& qty) {
  ASSERT_TRUE(s.shows_at(11, 28, "[ ADD INVENTORY ITEMS ]")) << s.pane();
  s.send("Enter");
  ASSERT_TRUE(s.shows_at(11, 26, "[ ENTER COST, PRICE & QTY ]")) << s.pane();
  ASSERT_TRUE(within(3, [&] { return s.cursor() == "18,20\n"; })) << "editing starts on the quantity " << s.cursor();
  if (!price.empty()) {
    s.send("Up");
    ASSERT_TRUE(within(3, [&] { return s.cursor() == "17,20\n"; })) << s.cursor();
    s.send(price + " Enter");
    ASSERT_TRUE(within(3, [&] { return s.cursor() == "18,20\n"; })) << s.cursor();
  }
  s.send(qty + " Enter");
  ASSERT_TRUE(s.shows_at(11, 28, "[ ADD INVENTORY ITEMS ]")) << s.pane();
}

TEST_F(KovalogLogTty, AClerkAddsALogWithTwoItemsAndDeletesOneLine) {
  Tmux tmux("log-day");
  tmux.start(dir, "clerk", KOVA_LOG_PROGRAM);
  const Pane s(tmux, "clerk");
  open_log(s, "CLERK", true);
  EXPECT_EQ(s.text_at(2, 3, 18), "Log: 123456789    ") << s.pane();
  EXPECT_EQ(s.text_at(24, 58, 3), "1/1") << s.pane();

  // Ctrl-N: the customer chooser over the sample customer.
  s.send("C-n");
  ASSERT_TRUE(s.shows_at(1, 27, "[ SELECT CUSTOMER/CLIENT ]")) << s.pane();
  EXPECT_EQ(s.text_at(22, 0, 40), "Esc (Exit/Abort)   Enter/Return (Select)") << s.pane();
  EXPECT_EQ(s.text_at(4, 1, 30), "999999   █ YOUR COMPANY, INC. ") << s.pane();

  // Enter: the new header's form, numbered after the sample log, with the
  // customer's defaults, on the promised date.
  s.send("Enter");
  ASSERT_TRUE(s.shows_at(1, 30, "[ FULL SCREEN EDIT ]")) << s.pane();
  EXPECT_EQ(s.text_at(24, 0, 54), "Esc (Exit/Abort)   F1 (Help)   PgUp/PgDn (Save & Exit)") << s.pane();
  const std::vector<std::string> form = s.rows();
  EXPECT_NE(form[2].find("LOG:         123456790 "), std::string::npos) << s.pane();
  EXPECT_NE(form[5].find("SHIPNAME:    YOUR WAREHOUSE "), std::string::npos) << s.pane();
  EXPECT_NE(form[17].find("PROMISED:    " + date_in_days(3)), std::string::npos) << s.pane();
  EXPECT_NE(form[22].find("BY:          CLERK "), std::string::npos) << s.pane();
  EXPECT_EQ(s.cursor().substr(0, 3), "17,") << "the form starts on PROMISED";

  // PgDn leaves the form; two lines of the one sample item: 2 at its own price,
  // 3 at 10.00.
  s.send("NPage");
  ASSERT_TRUE(s.shows_at(11, 28, "[ ADD INVENTORY ITEMS ]")) << s.pane();
  EXPECT_EQ(s.text_at(14, 1, 12), "JAR-1       ") << s.pane();
  s.send("Enter");
  ASSERT_TRUE(s.shows_at(11, 26, "[ ENTER COST, PRICE & QTY ]")) << s.pane();
  EXPECT_EQ(s.text_at(13, 12, 26), "Item: JAR-1          Desc:") << s.pane();
  EXPECT_EQ(s.text_at(16, 12, 18), " Cost:      99.500") << s.pane();
  EXPECT_EQ(s.text_at(17, 12, 18), "Price:     149.990") << s.pane();
  EXPECT_EQ(s.text_at(18, 12, 18), "  Qty:       1.000") << s.pane();
  s.send("Escape");  // Esc on the input adds no line and brings the chooser back
  ASSERT_TRUE(s.shows_at(11, 28, "[ ADD INVENTORY ITEMS ]")) << s.pane();
  add_item(s, "", "2");
  add_item(s, "10", "3");

  // Esc: the header panel of the new log with its totals.
  s.send("Escape");
  ASSERT_TRUE(s.shows_at(11, 24, " SHIPPING LOG - HEADER RECORDS ")) << s.pane();
  ASSERT_TRUE(s.shows_at(2, 3, "Log: 123456790    ")) << s.pane();
  EXPECT_EQ(s.text_at(3, 9, 18), "YOUR COMPANY, INC.") << s.pane();
  EXPECT_EQ(s.text_at(8, 3, 20), "Subtotal:     329.98") << "2 x 149.99 + 3 x 10.00\n" << s.pane();
  EXPECT_EQ(s.text_at(8, 60, 14), "Wt:   500.0000") << "5 x 100\n" << s.pane();
  EXPECT_EQ(s.text_at(9, 64, 11), "Oper: CLERK") << s.pane();
  EXPECT_EQ(s.text_at(15, 1, 9), "123456790") << s.pane();
  EXPECT_EQ(s.text_at(24, 58, 3), "2/2") << s.pane();

  // F3: the detail browse on the new log's first line.
  s.send("F3");
  ASSERT_TRUE(s.shows_at(11, 28, " SHIPPING LOG - DETAIL ")) << s.pane();
  EXPECT_EQ(s.text_at(21, 2, 61), "Esc (Exit)   F1 (Help)   F2 (Edit)   F3 (Add From Inventory)") << s.pane();
  EXPECT_EQ(s.text_at(10, 59, 15), "Qty:      2.000") << s.pane();
  EXPECT_EQ(s.text_at(24, 58, 3), "2/3") << s.pane();
  const std::vector<std::string> lines = s.rows();
  EXPECT_NE(lines[15].find("123456790    █ JAR-1"), std::string::npos) << s.pane();
  EXPECT_NE(lines[16].find("123456790    █ JAR-1"), std::string::npos) << s.pane();

  // Ctrl-U deletes the line of 2: the subtotal falls to the line of 3, the weight
  // is not the line's to take off.
  s.send("C-u");
  ASSERT_TRUE(s.shows("<DELETED>")) << s.pane();
  EXPECT_TRUE(s.shows_at(8, 3, "Subtotal:      30.00")) << s.pane();
  EXPECT_EQ(s.text_at(8, 60, 14), "Wt:   500.0000") << s.pane();

  s.send("Escape");
  ASSERT_TRUE(s.shows_at(11, 24, " SHIPPING LOG - HEADER RECORDS ")) << s.pane();
  EXPECT_EQ(s.text_at(2, 3, 18), "Log: 123456790    ") << s.pane();
  EXPECT_EQ(s.text_at(8, 3, 20), "Subtotal:      30.00") << s.pane();
  leave_log_and_quit(s);

  if (!reader_available()) GTEST_SKIP() << "dbfread cannot be imported by /usr/bin/python3";
  const Tables t = read_tables(dir);
  ASSERT_EQ(t.heads.size(), 2u) << t.text;
  const Head* h = t.head("123456790");
  ASSERT_NE(h, nullptr) << t.text;
  EXPECT_TRUE(h->live);
  EXPECT_EQ(h->customer, "999999");
  EXPECT_EQ(h->by, "CLERK");
  EXPECT_NEAR(h->subtotal, 30.0, 0.005) << t.text;
  // The tax of both lines as stored, 20.62, less the deleted line's 18.74875: a cent
  // below 30.00 x 0.0625, for the header keeps its running total in cents.
  EXPECT_NEAR(h->taxes, 1.87, 0.005) << t.text;
  EXPECT_NEAR(h->weight, 500.0, 0.0005) << t.text;
  const std::vector<Line> live = t.lines_of("123456790", true);
  const std::vector<Line> deleted = t.lines_of("123456790", false);
  ASSERT_EQ(live.size(), 1u) << t.text;
  ASSERT_EQ(deleted.size(), 1u) << t.text;
  EXPECT_EQ(live[0].qty, 3);
  EXPECT_NEAR(live[0].price, 10.0, 0.005);
  EXPECT_EQ(deleted[0].qty, 2);
  EXPECT_NEAR(deleted[0].price, 149.99, 0.005);
  EXPECT_EQ(deleted[0].customer, "999999");
  ASSERT_NE(t.head("123456789"), nullptr) << t.text;
  EXPECT_NEAR(t.head("123456789")->subtotal, 100.0, 0.005) << "the sample log is untouched";
}

// The log number shown on a new header's form: the digits after "LOG:" and at least
// one blank, ended by a blank.
std::string form_log_number(const Pane& s) {
  const std::string row = s.rows()[2];
  const auto digit = [&](size_t i) { return i < row.size() && row[i] >= '0' && row[i] <= '9'; };
  for (size_t at = row.find("LOG:"); at != std::string::npos; at = row.find("LOG:", at + 1)) {
    size_t from = at + 4;
    while (from < row.size() && row[from] == ' ') ++from;
    size_t to = from;
    while (digit(to)) ++to;
    if (from > at + 4 && to > from && to < row.size() && row[to] == ' ') return row.substr(from, to - from);
  }
  return "";
}

TEST_F(KovalogLogTty, TwoStationsAddingLogsAtOnceGetTheirOwnNumbersAndLines) {
  Tmux tmux("log-day");
  tmux.start(dir, "anna", KOVA_LOG_PROGRAM);
  const Pane a(tmux, "anna");
  open_log(a, "ANNA", true);  // the first run has made the tables
  tmux.start(dir, "boris", KOVA_LOG_PROGRAM);
  const Pane b(tmux, "boris");
  open_log(b, "BORIS", false);

  tmux.send_both("anna", "boris", "C-n");
  for (const Pane* s : {&a, &b}) ASSERT_TRUE(s->shows_at(1, 27, "[ SELECT CUSTOMER/CLIENT ]")) << s->pane();
  tmux.send_both("anna", "boris", "Enter");
  for (const Pane* s : {&a, &b}) {
    ASSERT_TRUE(s->shows_at(1, 30, "[ FULL SCREEN EDIT ]")) << s->pane();
    ASSERT_TRUE(within(3, [&] { return !form_log_number(*s).empty(); })) << s->pane();
  }
  const std::string log_a = form_log_number(a);
  const std::string log_b = form_log_number(b);
  EXPECT_NE(log_a, log_b) << "each station numbers its own log";
  std::vector<std::string> numbers = {log_a, log_b};
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<std::string>{"123456790", "123456791"}));

  tmux.send_both("anna", "boris", "NPage");
  add_item(a, "", "2");
  add_item(b, "", "3");
  tmux.send_both("anna", "boris", "Escape");
  for (const Pane* s : {&a, &b}) ASSERT_TRUE(s->shows_at(11, 24, " SHIPPING LOG - HEADER RECORDS ")) << s->pane();
  EXPECT_TRUE(a.shows_at(8, 3, "Subtotal:     299.98")) << a.pane();
  EXPECT_TRUE(b.shows_at(8, 3, "Subtotal:     449.97")) << b.pane();
  leave_log_and_quit(a);
  leave_log_and_quit(b);

  if (!reader_available()) GTEST_SKIP() << "dbfread cannot be imported by /usr/bin/python3";
  const Tables t = read_tables(dir);
  ASSERT_EQ(t.heads.size(), 3u) << t.text;
  ASSERT_EQ(t.lines.size(), 3u) << t.text;
  for (const auto& [log, by, qty] : {std::tuple{log_a, "ANNA", 2.0}, std::tuple{log_b, "BORIS", 3.0}}) {
    SCOPED_TRACE(by);
    const Head* h = t.head(log);
    ASSERT_NE(h, nullptr) << t.text;
    EXPECT_EQ(h->by, by) << t.text;
    const std::vector<Line> lines = t.lines_of(log, true);
    ASSERT_EQ(lines.size(), 1u) << t.text;
    EXPECT_EQ(lines[0].qty, qty) << t.text;
    EXPECT_EQ(lines[0].customer, h->customer) << t.text;
    expect_totals_follow_lines(t, log);
  }
}

// Header count, header length and record length against the file size, for a table
// whose writer may have been killed: what is counted must be wholly there.
constexpr const char* kSizeReader = R"(import os, sys, dbfread
for name in ("LOGHEAD", "LOGDET"):
    path = sys.argv[1] + "/" + name + ".DBF"
    t = dbfread.DBF(path, load=False)
    h = t.header
    body = os.path.getsize(path) - h.headerlen
    print(name, h.numrecords, body // h.recordlen, body % h.recordlen)
)";

TEST_F(KovalogLogTty, AStationWhoseTerminalClosesMidLogLeavesTheOtherWhole) {
  Tmux tmux("log-day");
  tmux.start(dir, "anna", KOVA_LOG_PROGRAM);
  const Pane a(tmux, "anna");
  open_log(a, "ANNA", true);
  tmux.start(dir, "boris", KOVA_LOG_PROGRAM);
  const Pane b(tmux, "boris");
  open_log(b, "BORIS", false);

  // Anna's new log has one line and she is back in the item chooser when her
  // terminal goes away.
  a.send("C-n");
  ASSERT_TRUE(a.shows_at(1, 27, "[ SELECT CUSTOMER/CLIENT ]")) << a.pane();
  a.send("Enter");
  ASSERT_TRUE(a.shows_at(1, 30, "[ FULL SCREEN EDIT ]")) << a.pane();
  ASSERT_TRUE(within(3, [&] { return !form_log_number(a).empty(); })) << a.pane();
  const std::string log_a = form_log_number(a);
  a.send("NPage");
  add_item(a, "", "2");
  std::string shell = run(tmux.tmux() + " display -p -t anna '#{pane_pid}'");
  shell.erase(shell.find_last_not_of("\n") + 1);
  std::string program = run("pgrep -P " + shell + " | head -n 1");
  program.erase(program.find_last_not_of("\n") + 1);
  ASSERT_FALSE(program.empty()) << "anna's program runs under her pane's shell " << shell;
  const std::string boris_before = b.pane();
  run(tmux.tmux() + " kill-session -t anna");
  ASSERT_TRUE(within(5, [&] { return run("kill -0 " + program + " 2>/dev/null && echo alive").empty(); }))
      << "anna's program ends with her terminal";
  EXPECT_EQ(b.pane(), boris_before) << "the other station's screen is untouched";

  // Boris goes on working.
  b.send("C-n");
  ASSERT_TRUE(b.shows_at(1, 27, "[ SELECT CUSTOMER/CLIENT ]")) << b.pane();
  b.send("Enter");
  ASSERT_TRUE(b.shows_at(1, 30, "[ FULL SCREEN EDIT ]")) << b.pane();
  ASSERT_TRUE(within(3, [&] { return !form_log_number(b).empty(); })) << b.pane();
  const std::string log_b = form_log_number(b);
  EXPECT_NE(log_a, log_b);
  b.send("NPage");
  add_item(b, "", "3");
  b.send("Escape");
  ASSERT_TRUE(b.shows_at(11, 24, " SHIPPING LOG - HEADER RECORDS ")) << b.pane();
  leave_log_and_quit(b);

  if (!reader_available()) GTEST_SKIP() << "dbfread cannot be imported by /usr/bin/python3";
  const std::string script = dir.write("sizes.py", kSizeReader);
  const std::string sizes = run("/usr/bin/python3 " + quoted(script) + " " + quoted(dir.path()) + " 2>&1");
  std::istringstream in(sizes);
  for (std::string name; in >> name;) {
    long counted = -1, whole = -1, rest = -1;
    in >> counted >> whole >> rest;
    SCOPED_TRACE(name);
    EXPECT_EQ(rest, 1) << "only the end mark after the last record: " << sizes;
    EXPECT_EQ(whole, counted) << sizes;
  }
  const Tables t = read_tables(dir);
  const Head* ha = t.head(log_a);
  ASSERT_NE(ha, nullptr) << "what anna wrote before her terminal closed stays: " << t.text;
  EXPECT_EQ(t.lines_of(log_a, true).size(), 1u) << t.text;
  ASSERT_NE(t.head(log_b), nullptr) << t.text;
  EXPECT_EQ(t.lines_of(log_b, true).size(), 1u) << t.text;
  expect_totals_follow_lines(t, log_b);
}

}  // namespace
}  // namespace kova
