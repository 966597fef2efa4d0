// The program as a clerk meets it: kovalog runs in tmux at 80 x 25 in a fresh
// directory, keys are typed with tmux and the pane is read back - the title, the
// main screen with its counts, the sign-in, the quit question, the end when the
// terminal closes - and the tables the first run makes are read back by an
// independent dBASE reader. Skipped where tmux is missing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kovalog_fixture.h"
#include "pane_fixture.h"
#include "support/temp_dir.h"

namespace kova {
namespace {

// The program is started from a small script so that the shell's side of the
// terminal can be seen: a marker line before, the exit code after, and the terminal
// modes on both sides. The script then waits, holding the pane open for reading.
constexpr const char* kStartScript =
    "stty -g > STTY.BEFORE\n"
    "echo KOVA-BEFORE\n"
    "\"$1\"\n"
    "code=$?\n"
    "stty -g > STTY.AFTER\n"
    "echo \"EXIT=$code\"\n"
    "exec sleep 120\n";

// The main menu is waiting: its five prompts stand in the panel and the message of
// the lit choice on row 24 (both are drawn only once the truck has gone by).
bool menu_waiting(const ProgramPane& t, const std::string& message) {
  return within(20, [&] {
    const std::vector<std::string> r = t.rows();
    for (int i = 0; i < 5; ++i)
      if (r[3 + 2 * i].find(kPrompts[i]) == std::string::npos) return false;
    return r[24].find(message) != std::string::npos && t.pane().find("QUIT?") == std::string::npos;
  });
}

// What the first run led to once the main screen stood.
enum class FirstMenu { SignIn, PlainMenu };

// From the start to the main menu of a first run. The set-up stuffs "3", which asks
// for the sign-in; when the truck crosses the screen its key reads eat the "3" and
// the plain menu waits instead. Either way the menu is left waiting, the sign-in
// refused with Esc.
FirstMenu first_run_to_menu(const ProgramPane& t) {
  bool truck = false;
  bool sign_in = false;
  const bool settled = within(25, [&] {
    const std::string p = t.pane();
    if (p.find("ooo") != std::string::npos) truck = true;
    sign_in = p.find("Enter Your Name:") != std::string::npos;
    return sign_in || (truck && p.find("ooo") == std::string::npos &&
                       t.row(24).find("Browse, View, Edit, and Maintain the Shipping Log") != std::string::npos);
  });
  EXPECT_TRUE(settled) << t.pane();
  if (sign_in) {
    EXPECT_EQ(t.text_at(14, 5, 16), "Enter Your Name:") << t.pane();
    t.send("Escape");
    EXPECT_TRUE(menu_waiting(t, "Set Your KOVA LOG Configuration")) << t.pane();
    return FirstMenu::SignIn;
  }
  EXPECT_TRUE(menu_waiting(t, "Browse, View, Edit, and Maintain the Shipping Log")) << t.pane();
  return FirstMenu::PlainMenu;
}

void quit_with_5_y(const ProgramPane& t) {
  t.send("5");
  ASSERT_TRUE(t.shows("QUIT? (Y/N)")) << t.pane();
  t.send("Y");
}

class KovalogTty : public ::testing::Test {
 protected:
  void SetUp() override {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  }
  // The first run in the folder, through to the menu, and out with 5 and Y.
  void make_first_run(const char* tag) {
    ProgramPane t(tag);
    t.start(dir, KOVA_LOG_PROGRAM, kStartScript);
    first_run_to_menu(t);
    quit_with_5_y(t);
    ASSERT_EQ(t.exit_code(), 0) << t.pane();
  }
  test::TempDir dir;
};

TEST_F(KovalogTty, FirstRunShowsTitleMainScreenAndSignInAndMakesEveryFile) {
  ProgramPane t("log-tty-first");
  t.start(dir, KOVA_LOG_PROGRAM, kStartScript);
  ASSERT_TRUE(t.shows("KOVA LOG - shipping log for the KOVA point-of-sale suite")) << t.pane();
  EXPECT_EQ(t.text_at(4, 1, 3), "╔══") << t.pane();

  ASSERT_TRUE(t.shows("   Log Headers:")) << t.pane();
  // Row 12 may already lie under the sign-in box; it is read once the box is gone.
  ASSERT_TRUE(within(5, [&] { return t.text_at(11, 41, 1) == "1"; })) << t.pane();
  EXPECT_EQ(t.text_at(11, 25, 17), "   Log Headers: 1") << t.pane();
  EXPECT_EQ(t.text_at(10, 25, 14), " Record Counts") << t.pane();

  const FirstMenu seen = first_run_to_menu(t);
  EXPECT_EQ(t.text_at(12, 25, 17), "    Log Detail: 1") << t.pane();
  RecordProperty("first_menu", seen == FirstMenu::SignIn ? "sign-in" : "plain menu (truck ate the 3)");
  std::printf("first run led to: %s\n", seen == FirstMenu::SignIn ? "the sign-in" : "the plain menu");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t.text_at(3 + 2 * i, 2, 18), kPrompts[i]) << t.pane();
  quit_with_5_y(t);
  ASSERT_EQ(t.exit_code(), 0) << t.pane();

  for (const char* name :
       {"LOGHEAD.DBF",  "LOGDET.DBF",   "SHIPPERS.DBF", "CUSTOMER.DBF", "INV.DBF",      "PDRIVER.DBF", "KOVALOG.CFG",
        "PDRIVER.CFG",  "KOVAL.BAT",    "LOGHEAD.NTX",  "LOGNAME.NTX",  "LOGINVC.NTX",  "LOGCUST.NTX", "LOGSHIP.NTX",
        "LOGDET.NTX",   "LOGDITEM.NTX", "LOGDINVC.NTX", "LOGDCUST.NTX", "SHIPPERS.NTX", "SHIPNM.NTX",  "CUSTOMER.NTX",
        "CUSTNAME.NTX", "CUSTSHIP.NTX", "CUSTPHON.NTX", "CUSTZIP.NTX",  "INV.NTX",      "DESC.NTX",    "VENDOR.NTX",
        "VENDITEM.NTX", "INVTYPE.NTX",  "KOVAHELP.DBF", "KOVAHELP.DBT", "KOVAHELP.NTX", "KOVALOG.DOC"})
    EXPECT_NE(test::TempDir::read(dir.file(name)).size(), 0u) << name << " is missing or empty";
  EXPECT_EQ(test::TempDir::read(dir.file("KOVAL.BAT")), "SET KOVALOG_ENV=F55;E0\r\nKOVALOG %1 %2 %3 %4\r\n");
  EXPECT_EQ(run("cd " + quoted(dir.path()) + " && ls | grep -i -e '\\$\\$\\$' -e KOVAERR"), "")
      << "no work table or error log is left behind";
}

// Reads every table with dbfread and writes one line per fact: the header, the
// fields, and each field of each record as Python shows it.
constexpr const char* kReader = R"(import sys, dbfread
for name in ["LOGHEAD", "LOGDET", "SHIPPERS", "CUSTOMER", "INV", "PDRIVER"]:
    t = dbfread.DBF(sys.argv[1] + "/" + name + ".DBF", encoding="cp437", load=True)
    print(name, "records", len(t.records), "deleted", len(t.deleted), "version", t.header.dbversion)
    print(name, "fields", " ".join("%s:%s:%d:%d" % (f.name, f.type, f.length, f.decimal_count) for f in t.fields))
    for i, r in enumerate(t.records, 1):
        for k, v in r.items():
            print("%s#%d.%s=%s" % (name, i, k, v.isoformat() if hasattr(v, "isoformat") else v))
)";

struct Expected {
  const char* table;
  const char* fields;
  std::vector<std::map<std::string, std::string>> records;  // fields not named are blank
};

std::vector<Expected> expected_tables(const std::string& today) {
  auto driver = [](const char* name, const char* small, const char* normal, const char* bold_on, const char* bold_off,
                   const char* lpi6, const char* lpi8, const char* reset) {
    return std::map<std::string, std::string>{{"NAME", name},     {"LINEFEED", "CHR(10)"}, {"SMALL", small},
                                              {"NORMAL", normal}, {"BOLDON", bold_on},     {"BOLDOFF", bold_off},
                                              {"_6LPI", lpi6},    {"_8LPI", lpi8},         {"RESET", reset}};
  };
  std::vector<Expected> out = {
      {"LOGHEAD",
       "LOG:C:12:0 CUSTOMER:N:6:0 INVOICE:N:6:0 SHIPNAME:C:30:0 ATTN:C:30:0 SHIPADDR1:C:30:0 SHIPADDR2:C:30:0 "
       "SHIPCITY:C:17:0 SHIPSTATE:C:2:0 SHIPZIP:C:10:0 PHONE:C:14:0 TYPE:C:3:0 TERMS:C:20:0 SHIPPER:C:20:0 "
       "FOB:C:20:0 PROMISED:D:8:0 DATE:D:8:0 TIME:C:8:0 SHIPDATE:D:8:0 SHIPTIME:C:8:0 BY:C:10:0 SALESPER:C:3:0 "
       "CUST_PO:C:15:0 SC:L:1:0 SUBTOTAL:N:10:2 FREIGHT:N:10:2 ADJUST:N:10:2 TAXES:N:10:2 PAID:N:10:2 COD:N:10:2 "
       "TAXRATE:N:7:5 CLASS:C:3:0 WHSE:N:3:0 ZONE:C:6:0 WEIGHT:N:10:3 BUNDLE:C:6:0 COMMENT:C:50:0",
       {{{"LOG", "123456789"},
         {"CUSTOMER", "99999"},
         {"INVOICE", "55555"},
         {"SHIPNAME", "ACME CONSIGNEE CO."},
         {"SHIPADDR1", "100 Harbor Road"},
         {"SHIPADDR2", "Dock 4"},
         {"SHIPCITY", "ANYCITY"},
         {"SHIPSTATE", "XX"},
         {"SHIPZIP", "99999-9999"},
         {"PHONE", "(555) 555-1212"},
         {"TYPE", "REG"},
         {"CLASS", "SHP"},
         {"COMMENT", "Example of a KOVA Shipping Log Record"},
         {"WHSE", "0"},
         {"DATE", today},
         {"TIME", "(time of the run)"},
         {"SUBTOTAL", "100.0"},
         {"FREIGHT", "10.0"},
         {"PAID", "112.99"},
         {"SC", "True"},
         {"CUST_PO", "VERBAL/J.SMITH"},
         {"SALESPER", "JS"},
         {"BY", "OPERATOR"},
         {"TERMS", "CASH"},
         {"SHIPPER", "UPS GROUND"}}}},
      {"LOGDET",
       "LOG:C:12:0 ITEM:C:12:0 DESC:C:30:0 QTY:N:7:0 DESC2:C:30:0 PRICE:N:10:2 COST:N:10:2 WEIGHT:N:10:3 "
       "TAXABLE:L:1:0 INVOICE:N:6:0 CUSTOMER:N:6:0 DATE:D:8:0 CLASS:C:3:0",
       {{{"LOG", "123456789"},
         {"CUSTOMER", "99999"},
         {"INVOICE", "55555"},
         {"ITEM", "JAR-1"},
         {"CLASS", "SHP"},
         {"DATE", today},
         {"DESC", "JAR #1, WIDE MOUTH"},
         {"DESC2", "(Chipped on bottom)"},
         {"PRICE", "10.99"},
         {"COST", "5.8"},
         {"TAXABLE", "False"}}}},
      {"SHIPPERS",
       "SHIPPER:C:20:0 NAME:C:30:0 ATTN:C:30:0 ADDRESS1:C:30:0 ADDRESS2:C:30:0 CITY:C:17:0 STATE:C:2:0 "
       "ZIP:C:10:0 PHONE1:C:14:0 PHONE2:C:14:0 FAX:C:14:0",
       {{{"SHIPPER", "UPS"},
         {"NAME", "United Parcel Post"},
         {"ADDRESS1", "1 Parcel Way"},
         {"ADDRESS2", "Building 2"},
         {"CITY", "ANYCITY"},
         {"STATE", "XX"},
         {"PHONE1", "(555) 555-0100"},
         {"PHONE2", "(555) 555-0101"},
         {"FAX", "(555) 555-0102"},
         {"ATTN", "Pat Driver"}}}},
      {"CUSTOMER",
       "CUSTOMER:N:6:0 NAME:C:30:0 ATTN:C:30:0 ADDR1:C:30:0 ADDR2:C:30:0 CITY:C:22:0 STATE:C:2:0 ZIP:C:10:0 "
       "PHONE:C:14:0 SHIPNAME:C:30:0 SHIPADDR1:C:30:0 SHIPADDR2:C:30:0 SHIPCITY:C:22:0 SHIPSTATE:C:2:0 "
       "SHIPZIP:C:10:0 SHIPPHONE:C:14:0 SALESPER:C:3:0 TAXRATE:N:6:4 TERMS:C:20:0 SHIPPER:C:20:0 FOB:C:20:0 "
       "DATE:D:8:0 LASTDATE:D:8:0 TYPE:C:3:0 CLASS:C:3:0 PBM:N:6:3 PBL:N:6:3 SALESPTD:N:10:2 SALESYTD:N:10:2 "
       "DUE:N:10:2 PAID_PURC:N:10:2 LIMIT:N:10:2 FAX:C:14:0 PRICEX:N:1:0 ACTIVE:L:1:0 CREDCARD:C:20:0 "
       "TAXCODE:C:3:0",
       {{{"CUSTOMER", "999999"},
         {"NAME", "YOUR COMPANY, INC."},
         {"ATTN", "Attn: Sales Manager"},
         {"ADDR1", "P.O. Box 1234"},
         {"CITY", "ANYCITY"},
         {"STATE", "XX"},
         {"ZIP", "99999-9999"},
         {"PHONE", "(555) 555-1234"},
         {"DATE", today},
         {"TAXRATE", "0.0625"},
         {"TYPE", "REG"},
         {"TERMS", "CASH"},
         {"SHIPPER", "US MAIL"},
         {"ACTIVE", "True"},
         {"SALESPTD", "100.0"},
         {"SHIPNAME", "YOUR WAREHOUSE"},
         {"SHIPADDR1", "1234 Main Street"},
         {"SHIPCITY", "ANYCITY"},
         {"SHIPSTATE", "XX"},
         {"SHIPZIP", "99999-9999"}}}},
      {"INV",
       "ITEM:C:12:0 DESC:C:30:0 DESC2:C:30:0 ONHAND:N:7:0 ALLOCATED:N:7:0 ONORDER:N:7:0 BO:N:7:0 SOLDPTD:N:7:0 "
       "SOLDYTD:N:7:0 VENDITEM:C:12:0 VENDOR:C:10:0 DATE:D:8:0 LASTDATE:D:8:0 COST:N:10:2 AVGCOST:N:10:2 "
       "REALCOST:N:10:2 RETAIL:N:10:2 PRICE:N:10:2 PRICE1:N:10:2 PRICE2:N:10:2 PRICE3:N:10:2 PRICE4:N:10:2 "
       "PRICE5:N:10:2 STOCKLEVEL:N:7:0 TYPE:C:3:0 CLASS:C:3:0 TAXABLE:L:1:0 SERIALNO:L:1:0 WEIGHT:N:8:2 "
       "UNIT:C:3:0 UNITQTY:N:7:0 PACKQTY:C:6:0 BOM:L:1:0 NS:L:1:0 TI:L:1:0 LOCATION:C:3:0",
       {{{"ITEM", "JAR-1"},
         {"DESC", "Sample Item Description"},
         {"COST", "99.5"},
         {"PRICE", "149.99"},
         {"RETAIL", "199.99"},
         {"ONHAND", "100"},
         {"TYPE", "XXX"},
         {"CLASS", "JAR"},
         {"VENDOR", "ACME JAR"},
         {"VENDITEM", "AJ-123456"},
         {"TAXABLE", "True"},
         {"WEIGHT", "100.0"},
         {"UNIT", "EA"},
         {"LOCATION", "STO"}}}},
      {"PDRIVER",
       "NAME:C:30:0 LINEFEED:C:30:0 NORMAL:C:50:0 SMALL:C:50:0 BOLDON:C:50:0 BOLDOFF:C:50:0 _6LPI:C:50:0 "
       "_8LPI:C:50:0 PORTRAIT:C:50:0 LANDSCAPE:C:50:0 RESET:C:50:0 SPEC_STR1:C:50:0 SPEC_STR2:C:50:0 "
       "SPEC_STR3:C:50:0 SPEC_STR4:C:50:0 SPEC_STR5:C:50:0 RUN_CMD:C:50:0",
       {driver("Epson & Compatibles", "CHR(27)+CHR(15)", "CHR(27)+CHR(18)", "CHR(27)+CHR(69)", "CHR(27)+CHR(70)",
               "CHR(27)+CHR(50)", "CHR(27)+CHR(48)", "CHR(27)+CHR(64)"),
        driver("HP Laser & Compatibles", "CHR(27)+CHR(38)+CHR(107)+CHR(50)+CHR(83)",
               "CHR(27)+CHR(38)+CHR(107)+CHR(48)+CHR(83)", "CHR(27)+CHR(40)+CHR(115)+CHR(51)+CHR(66)",
               "CHR(27)+CHR(40)+CHR(115)+CHR(48)+CHR(66)", "CHR(27)+CHR(38)+CHR(108)+CHR(54)+CHR(68)",
               "CHR(27)+CHR(38)+CHR(108)+CHR(56)+CHR(68)", "CHR(27)+CHR(69)"),
        driver("Star Micro Gemini", "CHR(27)+CHR(15)", "CHR(27)+CHR(42)+CHR(49)", "CHR(27)+CHR(69)", "CHR(27)+CHR(70)",
               "CHR(27)+CHR(50)", "CHR(27)+CHR(48)", "CHR(27)+CHR(40)"),
        driver("Okidata", "CHR(29)", "CHR(30)", "CHR(27)+CHR(72)", "CHR(27)+CHR(73)", "CHR(27)+CHR(54)",
               "CHR(27)+CHR(56)", "CHR(24)")}},
  };
  out[5].records[1]["PORTRAIT"] = "CHR(27)+CHR(38)+CHR(108)+CHR(49)+CHR(79)";
  out[5].records[1]["LANDSCAPE"] = "CHR(27)+CHR(38)+CHR(108)+CHR(48)+CHR(79)";
  out[5].records[3]["SPEC_STR1"] = "CHR(27)+CHR(24)";
  return out;
}

// Whether a text is a time of day as HH:MM:SS.
bool clock_time(const std::string& text) {
  if (text.size() != 8) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool colon = i == 2 || i == 5;
    if (colon ? text[i] != ':' : text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

TEST_F(KovalogTty, FirstRunTablesReadBackInAnIndependentReader) {
  if (system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") != 0)
    GTEST_SKIP() << "dbfread cannot be imported by /usr/bin/python3";
  ASSERT_NO_FATAL_FAILURE(make_first_run("log-tty-tables"));
  const std::string today = today_iso();
  const std::string script = dir.write("read_tables.py", kReader);
  const std::string out = run("/usr/bin/python3 " + quoted(script) + " " + quoted(dir.path()) + " 2>&1");
  std::map<std::string, std::string> values;  // "TABLE#n.FIELD" -> the reader's text
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    if (line.find('#') < eq && eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }

  for (const Expected& table : expected_tables(today)) {
    SCOPED_TRACE(table.table);
    const std::string name = table.table;
    EXPECT_NE(out.find(name + " records " + std::to_string(table.records.size()) + " deleted 0 version 3\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(name + " fields " + table.fields + "\n"), std::string::npos) << out;
    std::istringstream fields(table.fields);
    for (size_t i = 0; i < table.records.size(); ++i) {
      for (std::string spec; fields >> spec;) {
        const std::string field = spec.substr(0, spec.find(':'));
        const std::string key = name + "#" + std::to_string(i + 1) + "." + field;
        ASSERT_TRUE(values.count(key)) << key << " not read back\n" << out;
        const auto want = table.records[i].find(field);
        if (field == "TIME" && want != table.records[i].end()) {
          EXPECT_TRUE(clock_time(values[key])) << key << "=" << values[key];
        } else if (want != table.records[i].end()) {
          EXPECT_EQ(values[key], want->second) << key;
        } else {
          const std::string blank = spec[spec.find(':') + 1] == 'C' ? "" : "None";
          EXPECT_EQ(values[key], blank) << key << " should be blank";
        }
      }
      fields.clear();
      fields.seekg(0);
    }
  }
}

struct FileState {
  long long mtime_ns;
  std::string bytes;
  bool operator==(const FileState&) const = default;
};

std::map<std::string, FileState> table_files(const test::TempDir& dir) {
  std::map<std::string, FileState> out;
  std::istringstream names(run("cd " + quoted(dir.path()) + " && ls | grep -e '\\.NTX$' -e '\\.DBF$'"));
  for (std::string name; std::getline(names, name);) {
    struct stat st {};
    if (stat(dir.file(name).c_str(), &st) != 0) continue;
    out[name] = {st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec, test::TempDir::read(dir.file(name))};
  }
  return out;
}

TEST_F(KovalogTty, SecondStartTheSameDayRebuildsNothing) {
  ASSERT_NO_FATAL_FAILURE(make_first_run("log-tty-first"));
  const auto before = table_files(dir);
  ASSERT_EQ(before.size(), 29u) << "seven tables (the help table too) and 22 indexes";
  {
    ProgramPane t("log-tty-second");
    t.start(dir, KOVA_LOG_PROGRAM, kStartScript);
    ASSERT_TRUE(menu_waiting(t, "Browse, View, Edit, and Maintain the Shipping Log")) << t.pane();
    EXPECT_EQ(t.pane().find("Enter Your Name:"), std::string::npos) << "only the first run asks at once";
    EXPECT_EQ(t.text_at(11, 41, 1), "1") << t.pane();
    quit_with_5_y(t);
    ASSERT_EQ(t.exit_code(), 0) << t.pane();
  }
  const auto after = table_files(dir);
  for (const auto& [name, state] : before) {
    ASSERT_TRUE(after.count(name)) << name;
    EXPECT_EQ(after.at(name).mtime_ns, state.mtime_ns) << name << " was written again";
    EXPECT_TRUE(after.at(name).bytes == state.bytes) << name << " changed";
  }
  EXPECT_EQ(after.size(), before.size());
}

// The password field is white on white: what is typed there reaches no terminal, with
// colours or without them (where white on white would otherwise become reverse video).
TEST_F(KovalogTty, ATypedPasswordReachesNoTerminal) {
  ASSERT_NO_FATAL_FAILURE(make_first_run("log-tty-first"));
  run("printf 'abc\\nabc\\n' | " + quoted(KOVADB_PROGRAM) + " users " + quoted(dir.path()) + " add BOB");
  ASSERT_NE(test::TempDir::read(dir.file("KOVAPAS.CFG")), "");
  for (const char* term : {"tmux-256color", "vt100"}) {
    ProgramPane t("log-tty-password");
    t.start(dir, KOVA_LOG_PROGRAM, kStartScript, term);
    ASSERT_TRUE(menu_waiting(t, "Browse, View, Edit, and Maintain the Shipping Log")) << term << "\n" << t.pane();
    t.send("1");
    ASSERT_TRUE(t.shows_at(14, 5, "Enter Your Password: ")) << term << "\n" << t.pane();
    t.send("xyz");
    ASSERT_TRUE(within(kScreenWait, [&] { return t.cursor() == "14,30\n"; })) << term << "\n" << t.cursor();
    EXPECT_EQ(t.text_at(14, 27, 7), "       ") << term << "\n" << t.pane();
    EXPECT_EQ(t.pane(true).find("xyz"), std::string::npos) << term;
    t.send("Escape");
    ASSERT_TRUE(menu_waiting(t, "Browse, View, Edit, and Maintain the Shipping Log")) << term << "\n" << t.pane();
    quit_with_5_y(t);
    ASSERT_EQ(t.exit_code(), 0) << term << "\n" << t.pane();
  }
}

TEST_F(KovalogTty, LeavingWith5YEndsWithCodeZeroAndGivesTheTerminalBack) {
  ProgramPane t("log-tty-leave");
  t.start(dir, KOVA_LOG_PROGRAM, kStartScript);
  first_run_to_menu(t);
  quit_with_5_y(t);
  ASSERT_EQ(t.exit_code(), 0) << t.pane();
  // The shell's text before the start is back, followed only by the exit line.
  const std::vector<std::string> rows = t.rows();
  EXPECT_EQ(rows[0], "KOVA-BEFORE") << t.pane();
  EXPECT_EQ(rows[1], "EXIT=0") << t.pane();
  for (size_t r = 2; r < rows.size(); ++r) EXPECT_EQ(rows[r], "") << "row " << r << "\n" << t.pane();
  EXPECT_EQ(run(t.tmux() + " display -p -t kova '#{alternate_on} #{cursor_flag}'"), "0 1\n")
      << "back on the shell's screen, cursor shown";
  const std::string modes = test::TempDir::read(dir.file("STTY.BEFORE"));
  EXPECT_NE(modes, "");
  EXPECT_EQ(test::TempDir::read(dir.file("STTY.AFTER")), modes) << "terminal modes restored";
}

// A station whose hangups are ignored (started under nohup, say) still ends when its
// terminal goes away: the closed input ends the program, which leaves normally with
// code 0 instead of spinning on the dead terminal or aborting.
TEST_F(KovalogTty, AClosedTerminalEndsTheProgramEvenWithHangupsIgnored) {
  ProgramPane t("log-tty-hangup");
  t.start(dir, KOVA_LOG_PROGRAM, "trap '' HUP\n\"$1\"\necho \"$?\" > EXIT.CODE\n");
  first_run_to_menu(t);
  std::string shell = run(t.tmux() + " display -p -t kova '#{pane_pid}'");
  shell.erase(shell.find_last_not_of("\n") + 1);
  std::string program = run("pgrep -P " + shell + " | head -n 1");
  program.erase(program.find_last_not_of("\n") + 1);
  ASSERT_FALSE(program.empty()) << "the program runs under the pane's shell " << shell;
  run(t.tmux() + " kill-session -t kova");
  const bool ended = within(5, [&] { return !test::TempDir::read(dir.file("EXIT.CODE")).empty(); });
  if (!ended) run("kill -9 " + program + " 2>/dev/null");
  ASSERT_TRUE(ended) << "the program did not end with its terminal";
  EXPECT_EQ(test::TempDir::read(dir.file("EXIT.CODE")), "0\n");
}

// A quick clerk types the name, Enter and an Esc in one go. The sign-in stuffs the
// choice made before it, which replaces the Esc typed ahead: the configuration opens
// and stays, and the next key typed acts in its list (Enter opens the first setting).
TEST_F(KovalogTty, KeysTypedInOneGoAfterTheNameGiveWayToTheChosenOption) {
  ProgramPane t("log-tty-burst");
  t.start(dir, KOVA_LOG_PROGRAM, kStartScript);
  first_run_to_menu(t);
  t.send("3");
  ASSERT_TRUE(t.shows("Enter Your Name:")) << t.pane();
  t.send("ANN Enter Escape");  // one send-keys: the bytes arrive together
  ASSERT_TRUE(t.shows("     CONFIGURATION      ")) << t.pane();
  t.send("Enter");
  ASSERT_TRUE(t.shows("Enter Your Company Name: ")) << t.pane();
  t.send("Escape");
  ASSERT_TRUE(within(kScreenWait, [&] { return t.pane().find("Enter Your Company Name:") == std::string::npos; }))
      << t.pane();
  t.send("Escape");
  ASSERT_TRUE(menu_waiting(t, "Set Your KOVA LOG Configuration")) << t.pane();
  quit_with_5_y(t);
  EXPECT_EQ(t.exit_code(), 0) << t.pane();
}

TEST_F(KovalogTty, EscAtTheQuitQuestionReturnsToTheMainMenu) {
  ProgramPane t("log-tty-esc");
  t.start(dir, KOVA_LOG_PROGRAM, kStartScript);
  first_run_to_menu(t);
  const std::vector<std::string> menu = t.rows();
  t.send("5");
  ASSERT_TRUE(t.shows("QUIT? (Y/N)")) << t.pane();
  EXPECT_EQ(t.text_at(10, 35, 11), "QUIT? (Y/N)") << t.pane();
  t.send("Escape");
  ASSERT_TRUE(menu_waiting(t, "Exit to Dos")) << t.pane();
  // The box is gone and the main screen is whole again, the bar now on 5.
  const std::vector<std::string> back = t.rows();
  for (int r = 0; r < 24; ++r) EXPECT_EQ(back[r], menu[r]) << "row " << r;
  EXPECT_EQ(t.exit_code(0.3), -1) << "still running";
  quit_with_5_y(t);
  EXPECT_EQ(t.exit_code(), 0) << t.pane();
}

}  // namespace
}  // namespace kova
