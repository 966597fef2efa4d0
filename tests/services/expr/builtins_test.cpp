// Built-in functions and their customary results, as tables of an expression and
// the value ? would show, with its type letter.
#include "expr_fixture.h"

namespace kova::test {
namespace {

// Runs the built-ins through the whole evaluator: a test passes expression text to the fixture,
// which compiles it, evaluates it in ctx and hands back a display string, a value or the error
// raised. Rows whose column width or blanks matter go through shows; the others go through
// briefly. Tests that need fields, variables, arrays or a later clock time set them up first, and
// the expressions read that shared state. The steps of the array test build on each other, so
// their order matters.
struct Case {
  const char* text;
  const char* shown;  // display form and type letter, leading blanks kept
};

class Builtins : public ExprTest {
 protected:
  void shows(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(show(c.text), c.shown) << c.text;
  }
  // Numbers without the leading blanks of their width.
  void briefly(std::initializer_list<Case> cases) {
    // Strips leading blanks from text results as well, so a row whose text begins with a blank, or
    // is empty, belongs in shows.
    for (const Case& c : cases) EXPECT_EQ(brief(c.text), c.shown) << c.text;
  }
};

TEST_F(Builtins, Text) {
  // Positions count from 1, and a negative SUBSTR start counts from the end: -3 in HELLO starts at
  // the first L, while -9 is held at the first letter. STRTRAN's fourth argument is the first
  // occurrence to replace and its fifth how many. PADR and PADL both keep the left end when
  // cutting. PADC puts the odd fill character on the right, so three stars around AB split one and
  // two. CHR wraps at 256: 321 - 256 = 65, an A.
  shows({
      {"SUBSTR(\"HELLO\", 2, 3)", "ELL C"},
      {"SUBSTR(\"HELLO\", 2)", "ELLO C"},
      {"SUBSTR(\"HELLO\", 4, 10)", "LO C"},
      {"SUBSTR(\"HELLO\", 6)", " C"},
      {"SUBSTR(\"HELLO\", 9, 2)", " C"},
      {"SUBSTR(\"HELLO\", 2, 0)", " C"},
      {"SUBSTR(\"HELLO\", 2, -1)", " C"},
      {"SUBSTR(\"HELLO\", 0, 2)", "HE C"},
      {"SUBSTR(\"HELLO\", -2)", "LO C"},
      {"SUBSTR(\"HELLO\", -3, 2)", "LL C"},
      {"SUBSTR(\"HELLO\", -9, 2)", "HE C"},
      {"LEFT(\"HELLO\", 2) + LEFT(\"HELLO\", 9) + LEFT(\"HELLO\", 0)", "HEHELLO C"},
      {"RIGHT(\"HELLO\", 2) + RIGHT(\"HELLO\", 9) + RIGHT(\"HELLO\", 0)", "LOHELLO C"},
      {"UPPER(\"abc1\" + CHR(130)) == \"ABC1\" + CHR(130)", ".T. L"},
      {"LOWER(\"ABC1\")", "abc1 C"},
      {"LTRIM(\"  A B \") + \"|\"", "A B | C"},
      {"LTRIM(CHR(9) + \"A\") == CHR(9) + \"A\"", ".T. L"},
      {"TRIM(\"  A B  \") + \"|\"", "  A B| C"},
      {"RTRIM(\"  A B  \") + \"|\"", "  A B| C"},
      {"ALLTRIM(\" A \") + \"|\"", "A| C"},
      {"SPACE(3) + \"|\" + SPACE(0) + SPACE(-2)", "   | C"},
      {"REPLICATE(\"AB\", 3) + REPLICATE(\"-\", 0)", "ABABAB C"},
      {"STRTRAN(\"A-B-C\", \"-\")", "ABC C"},
      {"STRTRAN(\"A-B-C\", \"-\", \"+\")", "A+B+C C"},
      {"STRTRAN(\"A-B-C\", \"-\", \"+\", 2)", "A-B+C C"},
      {"STRTRAN(\"A-B-C\", \"-\", \"+\", 1, 1)", "A+B-C C"},
      {"STRTRAN(\"ABC\", \"\", \"+\")", "ABC C"},
      {"STUFF(\"HELLO\", 2, 3, \"ipp\")", "HippO C"},
      {"STUFF(\"HELLO\", 6, 0, \"!\")", "HELLO! C"},
      {"PADR(\"AB\", 4) + \"|\" + PADL(\"AB\", 4) + \"|\" + PADC(\"AB\", 5, \"*\")", "AB  |  AB|*AB** C"},
      {"PADR(\"ABCDEF\", 3) + PADL(\"ABCDEF\", 3)", "ABCABC C"},
      {"PADL(5, 3)", "  5 C"},
      {"CHR(65) + CHR(321)", "AA C"},
      {"ASC(\"ABC\")", "        65 N"},
      {"ASC(\"\") + ASC(CHR(200))", "       200 N"},
  });
  // AT and RAT return 0 for no match, and AT also does so for an empty search text. The IS
  // functions look at the first character only, so "a1" is alphabetic and "1a" is not.
  briefly({
      {"AT(\"L\", \"HELLO\")", "3 N"},
      {"AT(\"LO\", \"HELLO\")", "4 N"},
      {"AT(\"X\", \"HELLO\")", "0 N"},
      {"AT(\"\", \"HELLO\")", "0 N"},
      {"AT(\"l\", \"HELLO\")", "0 N"},
      {"RAT(\"L\", \"HELLO\")", "4 N"},
      {"LEN(\"HELLO\") + LEN(\"\")", "5 N"},
      {"ISALPHA(\"a1\")", ".T. L"},
      {"ISALPHA(\"1a\")", ".F. L"},
      {"ISDIGIT(\"1a\")", ".T. L"},
      {"ISUPPER(\"Ab\")", ".T. L"},
      {"ISLOWER(\"Ab\")", ".F. L"},
      {"ISALPHA(\"\")", ".F. L"},
  });
}

TEST_F(Builtins, PhoneKeyOfTheCustomerTable) {
  const struct {
    const char* phone;
    const char* key;
  } cases[] = {{"555-1234", "1234"}, {"123", " 123"}, {"", "    "}};
  for (const auto& c : cases) {
    // PHONE is padded to 14 characters, hence the RTRIM in the expression. The four blanks put in
    // front guarantee RIGHT four characters to take: "123" becomes four blanks and 123, of which "
    // 123" is kept.
    fields.set(1, "PHONE", c.phone);
    EXPECT_EQ(eval("RIGHT(space(4)+RTRIM(PHONE),4)").text(), c.key) << c.phone;
  }
}

TEST_F(Builtins, Numbers) {
  // Halves round away from zero, and 2.675 gives 2.68 although its binary value lies slightly
  // below the half. MOD takes the sign of its divisor, unlike the % operator: MOD(-7, 3) is 2, but
  // -7 % 3 is -1. VAL stops at the first character it can't use and knows no exponent, so the
  // three calls add 12 + 0 + 1 = 13. STR fills a field that is too narrow with stars.
  shows({
      {"INT(7.9)", "         7 N"},
      {"INT(-7.9)", "        -7 N"},
      {"ABS(-3.5)", "         3.5 N"},
      {"ROUND(2.5, 0)", "         3 N"},
      {"ROUND(-2.5, 0)", "        -3 N"},
      {"ROUND(1234.567, 2)", "      1234.57 N"},
      {"ROUND(1234.567, -2)", "      1200 N"},
      {"ROUND(2.675, 2)", "         2.68 N"},
      {"MOD(-7, 3)", "         2 N"},
      {"MOD(7, -3)", "        -2 N"},
      {"MAX(3, 5) + MIN(3, 5)", "         8 N"},
      {"STR(5)", "         5 C"},
      {"STR(123.456, 7, 2)", " 123.46 C"},
      {"STR(-1.5, 5, 1)", " -1.5 C"},
      {"STR(2.5, 3) + STR(-2.5, 3)", "  3 -3 C"},
      {"STR(123456, 5)", "***** C"},
      {"STR(3.14159, 6, 2)", "  3.14 C"},
      {"LTRIM(STR(VAL(\"123456789\") + 1))", "123456790 C"},
      {"VAL(\"  12.50\")", "        12.50 N"},
      {"VAL(\"12abc\") + VAL(\"abc\") + VAL(\"1e3\")", "        13 N"},
      {"TRANSFORM(1234, \"999,999,999\")", "      1,234 C"},
      {"TRANSFORM(\"abc\", \"@!\")", "ABC C"},
      {"TRANSFORM(.T., \"Y\")", "Y C"},
      {"SQRT(16)", "         4.00 N"},
      {"SQRT(-1)", "         0.00 N"},
      {"ROUND(EXP(1), 4)", "         2.7183 N"},
      {"LOG(0)", "************* N"},
  });
  EXPECT_EQ(brief("MAX(CTOD(\"03/01/93\"), CTOD(\"03/15/93\"))"), "03/15/93 D");
  EXPECT_EQ(error_of("MAX(1, \"A\")").kind(), ErrorKind::TypeMismatch);
  EXPECT_EQ(error_of("MOD(1, 0)").kind(), ErrorKind::ZeroDivide);
  // A width this large is refused with an error, whereas a width merely too small for the number
  // gives stars.
  EXPECT_EQ(error_of("STR(1, 70000)").kind(), ErrorKind::ExpressionError);
}

TEST_F(Builtins, DatesAndTheClock) {
  // Two-digit years split at 50: 49 is 2049 and 50 is 1950. An impossible date such as 02/30
  // becomes the empty date, whose DTOS is eight blanks and whose DOW is 0. DOW counts from Sunday
  // as 1, so Friday is 6. SECONDS is the time since midnight: 14 * 3600 + 5 * 60 + 9.25 =
  // 50709.25.
  shows({
      {"DATE()", "03/15/24 D"},
      {"DTOC(DATE())", "03/15/24 C"},
      {"DTOS(DATE())", "20240315 C"},
      {"DTOS(CTOD(\"\"))", "         C"},
      {"DTOC(CTOD(\"\"))", "  /  /   C"},
      {"CTOD(\"3/5/93\")", "03/05/93 D"},
      {"DTOS(CTOD(\"12/01/26\"))", "20261201 C"},
      {"DTOS(CTOD(\"12/31/49\")) + DTOS(CTOD(\"01/01/50\"))", "2049123119500101 C"},
      {"CTOD(\"02/30/93\") = CTOD(\"\")", ".T. L"},
      {"DAY(DATE())", " 15 N"},
      {"MONTH(DATE())", "  3 N"},
      {"YEAR(DATE())", " 2024 N"},
      {"DOW(DATE())", "  6 N"},
      {"DOW(CTOD(\"\"))", "  0 N"},
      {"CMONTH(DATE()) + \" \" + CDOW(DATE())", "March Friday C"},
      {"CMONTH(CTOD(\"\"))", " C"},
      {"TIME()", "14:05:09 C"},
      {"SECONDS()", "     50709.25 N"},
  });
  clock.advance_ms(1000);
  EXPECT_EQ(eval("TIME()").text(), "14:05:10");
}

TEST_F(Builtins, Arrays) {
  vars.set("A1", Value::array(3));
  vars.set("SHIPS", eval("ARRAY(3)"));
  // A reference to the variable's own elements, so the writes below are seen by the expressions.
  // Indexes here start at 0, those in expressions at 1.
  Array& ships = vars.find("SHIPS")->elements();
  ships[0] = Value::chr("UPS GROUND");
  ships[1] = Value::chr("UPS");
  ships[2] = Value::num(3);
  // With exact off ASCAN compares as = does, so "UPS" already matches "UPS GROUND" at 1 and an
  // empty text matches the first element. Elements of another type are passed over without an
  // error.
  briefly({
      {"ASCAN(SHIPS, \"UPS\")", "1 N"},
      {"ASCAN(SHIPS, \"UPS\", 2)", "2 N"},
      {"ASCAN(SHIPS, \"\")", "1 N"},
      {"ASCAN(SHIPS, 3)", "3 N"},
      {"ASCAN(SHIPS, \"FEDEX\")", "0 N"},
      {"LEN(SHIPS)", "3 N"},
      {"LEN(ARRAY(2, 5)[2])", "5 N"},
      {"VALTYPE(A1[1])", "U C"},
  });
  // With exact on the prefix no longer counts, and the search goes on to the second element.
  ctx.exact = true;
  EXPECT_EQ(eval("ASCAN(SHIPS, \"UPS\")").number(), 2);
  ctx.exact = false;

  Value v = Value::array(5);
  Array& a = v.elements();
  const char* words[] = {"pear", "apple", "fig", "Zed", "banana"};
  for (int i = 0; i < 5; ++i) a[static_cast<size_t>(i)] = Value::chr(words[i]);
  // Copying a Value shares its elements, so a keeps showing what the calls on W do, even after
  // AADD and ASIZE change the length.
  vars.set("W", v);
  eval("ASORT(W)");
  EXPECT_EQ(a[0].text(), "Zed");  // byte order: capitals first
  EXPECT_EQ(a[1].text(), "apple");
  EXPECT_EQ(a[4].text(), "pear");
  eval("ASORT(W, 2, 2)");  // a sorted range stays sorted
  EXPECT_EQ(a[1].text(), "apple");
  // The elements from position 2 move up and the last one, pear, drops off, leaving Zed, NIL,
  // apple, banana, fig.
  eval("AINS(W, 2)");
  EXPECT_TRUE(a[1].is_nil());
  EXPECT_EQ(a[2].text(), "apple");
  EXPECT_EQ(a.size(), 5u);
  // The rest moves down by one and a NIL fills the freed last place; the size stays 5. The NIL now
  // in front is the one AINS put in.
  eval("ADEL(W, 1)");
  EXPECT_TRUE(a[0].is_nil());
  EXPECT_TRUE(a[4].is_nil());
  // The third argument is the start. With no count given, the fill runs to the end, here positions
  // 4 and 5.
  eval("AFILL(W, 0, 4)");
  EXPECT_EQ(a[3].number(), 0);
  EXPECT_EQ(a[4].number(), 0);
  EXPECT_EQ(eval("AADD(W, \"new\")").text(), "new");
  EXPECT_EQ(a.size(), 6u);
  eval("ASIZE(W, 2)");
  EXPECT_EQ(a.size(), 2u);
  vars.set("DST", eval("ARRAY(4)"));
  // Copies two elements starting at SHIPS[2] to DST[3] and DST[4].
  eval("ACOPY(SHIPS, DST, 2, 2, 3)");
  EXPECT_EQ(vars.find("DST")->elements()[2].text(), "UPS");
  EXPECT_EQ(vars.find("DST")->elements()[3].number(), 3);
  // Mixed types sort by type without failing.
  Value mixed = Value::array(3);
  mixed.elements()[0] = Value::num(2);
  mixed.elements()[1] = Value::chr("x");
  mixed.elements()[2] = Value::num(1);
  vars.set("MIX", mixed);
  eval("ASORT(MIX)");
  EXPECT_EQ(mixed.elements()[0].text(), "x");
  EXPECT_EQ(mixed.elements()[1].number(), 1);
}

TEST_F(Builtins, AnArrayMayNotComeToHoldItself) {
  vars.set("OUTER", eval("ARRAY(2)"));
  vars.set("INNER", eval("ARRAY(1)"));
  eval("AFILL(INNER, OUTER)");  // INNER holds OUTER: fine
  // Arrays are shared, not copied, so storing one inside itself would close a loop. INNER already
  // holds OUTER, which makes storing INNER in OUTER a loop as well, and ACOPY would bring OUTER in
  // as an element of INNER.
  for (const char* text : {"AADD(OUTER, OUTER)", "AFILL(OUTER, OUTER)", "AADD(OUTER, INNER)", "ACOPY(INNER, OUTER)",
                           "AFILL(OUTER, INNER, 2)"}) {
    EXPECT_EQ(error_of(text).kind(), ErrorKind::ExpressionError) << text;
  }
  // A refused call must leave its target as it was: no added element and no partial fill.
  EXPECT_EQ(vars.find("OUTER")->elements().size(), 2u);
  EXPECT_TRUE(vars.find("OUTER")->elements()[0].is_nil());
  eval("AADD(OUTER, ARRAY(3))");  // a fresh array is always fine
  EXPECT_EQ(vars.find("OUTER")->elements().size(), 3u);
}

TEST_F(Builtins, EmptyTypeAndValtype) {
  fields.set(1, "NAME", "");
  vars.set("ZERO", Value::num(0));
  // One wrong answer is enough to turn an .AND. or .OR. row around. ARRAY(1) is not empty although
  // its only element is NIL, because the length decides.
  briefly({
      {"EMPTY(\"  \" + CHR(9) + CHR(13) + CHR(10))", ".T. L"},
      {"EMPTY(\" x\")", ".F. L"},
      {"EMPTY(0) .AND. EMPTY(ZERO) .AND. EMPTY(CUSTOMER)", ".T. L"},
      {"EMPTY(CTOD(\"\")) .AND. EMPTY(.F.) .AND. EMPTY(NIL) .AND. EMPTY(ARRAY(0))", ".T. L"},
      {"EMPTY(DATE()) .OR. EMPTY(.T.) .OR. EMPTY(ARRAY(1)) .OR. EMPTY(1)", ".F. L"},
      {"EMPTY(NAME)", ".T. L"},
      {"VALTYPE(1) + VALTYPE(\"a\") + VALTYPE(DATE()) + VALTYPE(.T.) + VALTYPE(NIL) + VALTYPE(ARRAY(1))", "NCDLUA C"},
      {"VALTYPE(HELP_NOTE)", "M C"},
  });
  // The name depends on the machine, so only its presence can be checked.
  EXPECT_FALSE(eval("NETNAME()").text().empty());
}

TEST_F(Builtins, OversizedResultsAreExpressionErrors) {
  // The size of the result counts, not that of each argument: 300 by 300 makes 90,000 elements,
  // and the STRTRAN would grow to 100,000 * 200 = 20,000,000 characters. error_of catches only
  // RuntimeError, so a failed allocation would not pass here.
  for (const char* text :
       {"SPACE(1000000000)", "REPLICATE(\"AB\", 100000000)", "PADR(\"A\", 1000000000)", "ARRAY(1000000000)",
        "ARRAY(300, 300)", "STRTRAN(REPLICATE(\"A\", 100000), \"A\", SPACE(200))", "SPACE(9000000) + SPACE(9000000)"}) {
    EXPECT_EQ(error_of(text).kind(), ErrorKind::ExpressionError) << text;
  }
  EXPECT_EQ(eval("LEN(SPACE(1000000))").number(), 1000000);
}

TEST_F(Builtins, MissingArgumentsAreTypeMismatches) {
  // A missing argument and one of the wrong type raise the same kind, as SUBSTR() and LEN(1) show.
  for (const char* text : {"SUBSTR()", "SUBSTR(\"A\")", "LEFT(\"A\")", "CHR()", "DTOC(1)", "LEN(1)", "ASCAN(1, 1)",
                           "UPPER(NIL)", "TRANSFORM(1)", "MIN(1)"}) {
    EXPECT_EQ(error_of(text).kind(), ErrorKind::TypeMismatch) << text;
  }
}

}  // namespace
}  // namespace kova::test
