// Form files and their readable source: what reads back, what is refused as damaged,
// and how a bad form reaches the program's error handler.
#include <gtest/gtest.h>

#include <cstring>

#include "report_fixture.h"

namespace kova::test {
namespace {

using report::Form;
using report::FormDamaged;

// Takes readable form source through parse_form_source, write_frm and read_frm, then gives the
// same functions damaged bytes and faulty source to see which exception each one raises. The
// BadForms cases go on to the whole path: write_form saves a form in the session's files, report()
// prints it by name, and the handler set in SetUp collects what went wrong in `errors` while the
// output lands in `printed`. Those two fields are shared by the steps of one test, and `errors`
// keeps growing until a test clears it.
constexpr const char* kSource = R"(# a comment line
title = SHIPPING LOG;Headers
group = GRP
group heading = Group
subgroup = SUB
subgroup heading = Sub
page width = 132
lines per page = 60
left margin = 8
right margin = 2
double spacing = yes
summary = no
new page per group = yes
no eject before = yes
eject after = yes
plain = no
column
  contents = NAME
  heading = Item;Name
  width = 20
column
  Contents =  QTY * PRICE
  WIDTH = 12
  decimals = 2
  total = yes
)";

// The second column is written with `Contents`, `WIDTH` and extra blanks before its value, so this
// also holds the parser to ignoring the case of keys and trimming values. It names no heading and
// the first column no total; they must come back as an empty string and false.
TEST(FormFiles, SourceWrittenAsAFrmFileReadsBackTheSame) {
  const Form f = report::parse_form_source(kSource);
  const std::string bytes = report::write_frm(f);
  ASSERT_EQ(bytes.size(), report::kFrmSize);
  const Form back = report::read_frm(bytes);
  EXPECT_EQ(back.title, "SHIPPING LOG;Headers");
  EXPECT_EQ(back.group, "GRP");
  EXPECT_EQ(back.group_heading, "Group");
  EXPECT_EQ(back.subgroup, "SUB");
  EXPECT_EQ(back.subgroup_heading, "Sub");
  EXPECT_EQ(back.page_width, 132);
  EXPECT_EQ(back.lines_per_page, 60);
  EXPECT_EQ(back.left_margin, 8);
  EXPECT_EQ(back.right_margin, 2);
  EXPECT_TRUE(back.double_space);
  EXPECT_FALSE(back.summary);
  EXPECT_TRUE(back.page_per_group);
  EXPECT_EQ(back.options, report::kNoEjectBefore | report::kEjectAfter);
  ASSERT_EQ(back.columns.size(), 2u);
  EXPECT_EQ(back.columns[0].contents, "NAME");
  EXPECT_EQ(back.columns[0].heading, "Item;Name");
  EXPECT_EQ(back.columns[0].width, 20);
  EXPECT_FALSE(back.columns[0].total);
  EXPECT_EQ(back.columns[1].contents, "QTY * PRICE");
  EXPECT_EQ(back.columns[1].heading, "");
  EXPECT_EQ(back.columns[1].width, 12);
  EXPECT_EQ(back.columns[1].decimals, 2);
  EXPECT_TRUE(back.columns[1].total);
}

TEST(FormFiles, TheLayoutSitsAtItsOffsets) {
  const std::string b = report::write_frm(report::parse_form_source(kSource));
  // Words are stored low byte first. Each byte is cast to uint8_t before the shift because a plain
  // char may be signed: 132 is 0x84 and would otherwise widen to a negative number.
  auto word = [&](size_t at) { return static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8); };
  EXPECT_EQ(word(1974), 132);
  EXPECT_EQ(word(1982), 2);
  EXPECT_EQ(word(1676), 20);  // column 1 width
  // Column records are 12 bytes apart from 1676, so column 2 starts at 1688 and its total flag is
  // byte 1693.
  EXPECT_EQ(b[1676 + 12 + 5], 'Y');
  // A column holds the number of its text, not the text itself. That number picks a two-byte entry
  // in the table at 114, and the entry is an offset from 224, where the text area starts.
  const int contents = word(1676 + 8);
  EXPECT_STREQ(b.data() + 224 + word(114 + 2 * contents), "NAME");
  EXPECT_EQ(word(1676 + 12 + 10), 0xFFFF);  // column 2 has no heading
  EXPECT_EQ(static_cast<uint8_t>(b[1987]), 3);
}

TEST(FormFiles, DamagedFilesAreRefusedWithoutReadingPastThem) {
  const std::string good =
      report::write_frm(report::parse_form_source("page width = 40\ncolumn\ncontents = NAME\nwidth = 8\n"));
  // Patches one word in a fresh copy of `good`, so a case carries a single fault and leaves the
  // others untouched.
  auto with_word = [&](size_t at, uint16_t w) {
    std::string b = good;
    b[at] = static_cast<char>(w & 0xFF);
    b[at + 1] = static_cast<char>(w >> 8);
    return b;
  };
  std::string no_nul = good;
  // Overwrites the whole 1440-byte text area, so a reader looking for the end of any text would
  // run out of the area.
  std::memset(no_nul.data() + 224, 'x', 1440);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Many cases sit right on a limit: 1989 bytes is one short of a form, text numbers end at 54,
  // offset 1440 is the first outside the text area, and width 41 is one more than the page of 40.
  const Case cases[] = {
      {"short", good.substr(0, 1989)},
      {"empty", ""},
      {"text number past the 55", with_word(1676 + 8, 55)},
      {"text outside the text area", with_word(114, 1440)},
      {"text without its NUL", no_nul},
      {"no columns", with_word(1982, 0)},
      {"25 columns", with_word(1982, 25)},
      {"width 0", with_word(1676, 0)},
      {"width over the page", with_word(1676, 41)},
      {"margins wider than the page", with_word(1980, 33)},
      {"no lines per page", with_word(1976, 0)},
      {"column without contents", with_word(1676 + 8, 0xFFFF)},
  };
  // The unpatched bytes must be accepted first; otherwise the throws below could all come from a
  // fault in `good` itself.
  EXPECT_NO_THROW(report::read_frm(good));
  for (const Case& c : cases) EXPECT_THROW(report::read_frm(c.bytes), FormDamaged) << c.what;
  // Margins that fill the page exactly are allowed.
  EXPECT_NO_THROW(report::read_frm(with_word(1980, 32)));
  // Bytes past the 1990 (a copy padded to whole blocks) are not part of the form.
  const Form padded = report::read_frm(good + std::string(58, '\x1a'));
  // Writing the padded form again must give the original 1990 bytes, which shows that the 58 added
  // ones left no trace in it.
  EXPECT_EQ(report::write_frm(padded), good);
}

TEST(FormFiles, SourceMistakesNameTheirLine) {
  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"colour = red\n", "line 1: unknown key \"colour\""},
      {"page width = wide\n", "line 1: \"wide\" is not a number from 0 to 65535"},
      {"page width = 70000\n", "line 1: \"70000\" is not a number from 0 to 65535"},
      {"\ncolumn\ncontents = NAME\ntotal = maybe\n", "line 4: \"maybe\" is not yes or no"},
      {"column\ncontents = NAME\n", "line 1: the column has no width"},
      {"column\nwidth = 5\ncolumn\ncontents = X\nwidth = 1\n", "line 1: the column has no contents"},
      {"page width = 80\n", "the form has no column"},
      {"just words\n", "line 1: \"key = value\" or \"column\" expected"},
  };
  for (const Case& c : cases) {
    try {
      report::parse_form_source(c.source);
      ADD_FAILURE() << c.source;
    } catch (const report::FormSourceError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // 1500 characters cannot fit in the 1440-byte text area, so this must end in
  // std::invalid_argument instead of a truncated file.
  EXPECT_THROW(
      report::write_frm(report::parse_form_source("column\ncontents = " + std::string(1500, 'X') + "\nwidth = 5\n")),
      std::invalid_argument);
}

class BadForms : public ::testing::Test, public ReportFixture {
 protected:
  void SetUp() override {
    make_items({item("BOLT", 3, 1.5)});
    // Substituting .F. lets report_form return to the test, which can then check both its result
    // and the recorded text. An empty subject leaves a trailing blank after the description.
    s.rt().errors.set_handler([this](const RuntimeError& e) {
      errors.push_back(e.description() + " " + e.subject());
      return ErrorOutcome::substitute(Value::logic(false));
    });
  }
  bool report(const std::string& form) {
    report::StringSink sink;
    report::ReportRequest req;
    req.form_name = form;
    req.destination = &sink;
    const bool ok = report::report_form(s.rt(), req);
    printed = sink.text();
    return ok;
  }
  // ASSERT_TRUE returns from the function it stands in, so this helper has to be void, and a
  // failure here does not stop the calling test.
  void write_form(const std::string& name, const std::string& source) {
    ASSERT_TRUE(s.rt().files.memowrit(name, report::write_frm(report::parse_form_source(source))));
  }
  std::vector<std::string> errors;
  std::string printed;
};

TEST_F(BadForms, AMissingOrDamagedFileIsAnOpenErrorAndPrintsNothing) {
  EXPECT_FALSE(report("NOFORM"));
  ASSERT_TRUE(s.rt().files.memowrit("SHORT.FRM", std::string(100, 'x')));
  EXPECT_FALSE(report("SHORT.FRM"));
  EXPECT_EQ(errors, (std::vector<std::string>{"open error NOFORM.FRM", "open error SHORT.FRM"}));
  EXPECT_EQ(printed, "");
}

TEST_F(BadForms, AFormFilePaddedPastItsBytesPrintsAsTheFormItHolds) {
  write_form("ITEMS.FRM", "column\ncontents = NAME\nwidth = 6\n");
  ASSERT_TRUE(report("ITEMS"));
  const std::string expected = printed;
  ASSERT_NE(expected.find("BOLT"), std::string::npos);
  const std::string bytes = s.rt().files.memoread("ITEMS.FRM");
  ASSERT_TRUE(s.rt().files.memowrit("PADDED.FRM", bytes + std::string(2048 - bytes.size(), '\x1a')));
  // The first report has moved the record pointer, and a report starts at the current record, so
  // the second needs the table rewound to print the same rows.
  s.rt().db.current().go_top();
  EXPECT_TRUE(report("PADDED"));
  EXPECT_EQ(printed, expected);
  EXPECT_EQ(errors, std::vector<std::string>{});
}

// write_form succeeds with all three sources: the form parser takes an expression as plain text,
// and the error appears when the report is run. The faults are in a column, a group and a subgroup
// in turn.
TEST_F(BadForms, AnExpressionThatDoesNotParseIsAnExpressionErrorInTheForm) {
  for (const char* source :
       {"column\ncontents = QTY +\nwidth = 6\n", "group = (GRP\ncolumn\ncontents = QTY\nwidth = 6\n",
        "subgroup = SUB)\ncolumn\ncontents = QTY\nwidth = 6\n"}) {
    write_form("BAD.FRM", source);
    errors.clear();
    EXPECT_FALSE(report("BAD")) << source;
    EXPECT_EQ(errors, (std::vector<std::string>{"expression error (in .FRM) "})) << source;
    EXPECT_EQ(printed, "");
  }
}

TEST_F(BadForms, AnErrorWhileAColumnIsEvaluatedNamesTheForm) {
  write_form("MIX.FRM", "column\ncontents = NAME + QTY\nwidth = 6\n");
  // Replaces the handler from SetUp. The return type is spelled out because a body that only
  // throws would be deduced as void. The Break must travel out through report_form, so `printed`
  // is not assigned in this test.
  s.rt().errors.set_handler([this](const RuntimeError& e) -> ErrorOutcome {
    errors.push_back(e.description());
    throw Break{};
  });
  EXPECT_THROW(report("MIX"), Break);
  EXPECT_EQ(errors, (std::vector<std::string>{"type mismatch (in .FRM)"}));
}

}  // namespace
}  // namespace kova::test
