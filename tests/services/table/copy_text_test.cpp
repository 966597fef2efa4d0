// COPY TO ... SDF and DELIMITED byte for byte, and the pieces that read those lines
// back: splitting DELIMITED lines and storing text values in fields.
#include "copy_fixture.h"
#include "services/table/copy.h"

namespace kova::table::test {
namespace {

// The gap is an unsigned subtraction, so s must not be longer than n: a longer text would wrap to
// a huge count instead of giving no blanks.
std::string pad(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

TEST_F(CopyTest, SdfAndDelimitedBytesOfADetailLine) {
  make_logdet();
  ASSERT_TRUE(ws.use(path("LOGDET")));
  EXPECT_EQ(copy_to(ws, path("LOGDET.TXT"), {{}, {}, {}, DataForm::Delimited}), 3u);
  EXPECT_EQ(file_text("LOGDET.TXT"),
            "\"123456789\",\"JAR-1\",\"JAR #1, WIDE MOUTH\",1,\"(Chipped on bottom)\",10.99,5.80,0.000,F,55555,"
            "99999,20240315,\"SHP\"\r\n"
            "\"2\",\"\",\"\",0,\"\",0.00,0.00,0.000,F,0,0,,\"\"\r\n"
            "\"3\",\"LID\",\"\",-12,\"\",1234567.50,0.00,2.250,T,0,0,19991231,\"X\"\r\n\x1a");

  // SDF: every field at its width, no separators; the deleted mark is not written.
  EXPECT_EQ(copy_to(ws, path("LOGDET.SDF"), {{}, {}, {}, DataForm::Sdf}), 3u);
  // The widths add up to 145 characters, so each line takes 147 bytes with its CR LF.
  const std::string first = pad("123456789", 12) + pad("JAR-1", 12) + pad("JAR #1, WIDE MOUTH", 30) + "      1" +
                            pad("(Chipped on bottom)", 30) + "     10.99" + "      5.80" + "     0.000" + "F" +
                            " 55555" + " 99999" + "20240315" + "SHP";
  // The same record reads 0 and 0.00 in the DELIMITED text above. SDF shows its unfilled numbers
  // as blanks, so this line is blank except for the first field and the F.
  const std::string second =
      pad("2", 12) + std::string(12 + 30 + 7 + 30 + 10 + 10 + 10, ' ') + "F" + std::string(6 + 6 + 8 + 3, ' ');
  const std::string text = file_text("LOGDET.SDF");
  // substr throws when its start lies past the end, so a short file has to stop the test here.
  ASSERT_GE(text.size(), 2 * (first.size() + 2));
  EXPECT_EQ(text.substr(0, first.size() + 2), first + "\r\n");
  EXPECT_EQ(text.substr(first.size() + 2, second.size() + 2), second + "\r\n");
  EXPECT_EQ(text.back(), '\x1a');
  // The third line is checked only through this total: 3 * 147 + 1 = 442 bytes.
  EXPECT_EQ(text.size(), 3 * (first.size() + 2) + 1);
}

TEST_F(CopyTest, TextFormsWithFieldListConditionAndOtherQuote) {
  // 1.25 goes into a field with one decimal, so both text forms show 1.3.
  make("M.DBF", {{"NAME", 'C', 6, 0}, {"NOTE", 'M', 10, 0}, {"N", 'N', 4, 1}},
       {{c("Ann"), Value::memo("left out"), n(1.25)}, {c("Bob"), Value(), n(-3)}});
  ASSERT_TRUE(ws.use(path("M")));
  CopyOptions o;
  // The order of this list, not of the table, decides the order of the output. The memo field is
  // named in lower case and still leaves no value and no empty place.
  o.fields = {"N", "note", "NAME"};
  o.for_cond = "N > 0";
  o.form = DataForm::Delimited;
  o.quote = '\'';
  EXPECT_EQ(copy_to(ws, path("OUT"), o), 1u);  // .TXT added
  EXPECT_EQ(file_text("OUT.TXT"), "1.3,'Ann'\r\n\x1a");
  // The options are reused: the field list stays, while dropping the condition lets Bob's -3
  // through as well. The quote is still set but does not show in SDF.
  o.for_cond.clear();
  o.form = DataForm::Sdf;
  EXPECT_EQ(copy_to(ws, path("OUT.TXT"), o), 2u);
  EXPECT_EQ(file_text("OUT.TXT"), " 1.3Ann   \r\n-3.0Bob   \r\n\x1a");
}

TEST(CopyTextLines, SplitDelimited) {
  struct Case {
    const char* line;
    std::vector<std::string> values;
  };
  // Blanks outside the quotes go, while a comma inside them does not split. An empty line is one
  // empty value, not none, and a comma at the end opens one more.
  for (const Case& k : std::vector<Case>{
           {R"("A","B, C",1,20240315,T)", {"A", "B, C", "1", "20240315", "T"}},
           {R"("A",,3)", {"A", "", "3"}},
           {R"("say "hi" now",2)", {R"(say "hi" now)", "2"}},  // a quote inside a text survives
           {R"("unclosed, text)", {"unclosed, text"}},
           {R"( "lead" , 5)", {"lead", "5"}},
           {"", {""}},
           {"1,2,", {"1", "2", ""}},
       }) {
    std::vector<std::string_view> got;
    split_delimited(k.line, '"', got);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), k.values) << k.line;
  }
}

TEST(CopyTextLines, StoreTextValues) {
  struct Case {
    FieldDesc f;
    const char* text;
    const char* stored;  // null: the value is refused
    // Only the two numeric overflow rows name a kind; the refused dates rely on this default.
    ErrorKind kind = ErrorKind::TypeMismatch;
  };
  const FieldDesc c5{"C", 'C', 5, 0, 0}, n72{"N", 'N', 7, 2, 0}, n3{"N", 'N', 3, 0, 0}, dt{"D", 'D', 8, 0, 0},
      lg{"L", 'L', 1, 0, 0};
  // 2.675 has no exact binary form and lies just below the half, yet must give 2.68. 123456.7
  // would need nine places as 123456.70 and the field has seven.
  for (const Case& k : std::vector<Case>{
           {c5, "ab", "ab   "},
           {c5, "abcdefg", "abcde"},
           {n72, "10.5", "  10.50"},
           {n72, " -3 ", "  -3.00"},
           {n72, "2.675", "   2.68"},
           {n72, "0.5", "   0.50"},
           {n72, ".5", "   0.50"},
           {n72, "", "       "},
           {n72, "abc", "   0.00"},  // as VAL reads it
           {n3, "999", "999"},
           {n3, "-0", "  0"},
           {n3, "1000", nullptr, ErrorKind::FieldNumericOverflow},
           {n72, "123456.7", nullptr, ErrorKind::FieldNumericOverflow},
           {dt, "20240229", "20240229"},
           {dt, "", "        "},
           {dt, "00000000", "        "},
           {dt, "20230229", nullptr},  // no such day
           {dt, "2024-3-1", nullptr},
           {dt, "03/15/24", nullptr},
           {lg, "t", "T"},
           {lg, "Y", "T"},
           {lg, "F", "F"},
           {lg, "x", "F"},
           {lg, "", " "},
       }) {
    // The store gets a bare pointer, so the buffer must be as long as the field.
    std::string out(static_cast<size_t>(k.f.len), ' ');
    if (!k.stored) {
      try {
        store_text_value(k.f, k.text, out.data());
        ADD_FAILURE() << k.text << " was stored as \"" << out << "\"";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.kind(), k.kind) << k.text;
      }
      continue;
    }
    store_text_value(k.f, k.text, out.data());
    EXPECT_EQ(out, k.stored) << k.f.type << " " << k.text;
  }
}

}  // namespace
}  // namespace kova::table::test
