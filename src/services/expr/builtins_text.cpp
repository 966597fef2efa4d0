// Built-in text functions: SUBSTR, LEFT, RIGHT, AT, RAT, case, trimming, SPACE,
// REPLICATE, STRTRAN, STUFF, the PAD family, the IS tests, CHR and ASC.
#include <algorithm>
#include <string>

#include "services/expr/builtin_args.h"
#include "services/value/picture.h"

namespace kova::expr {

namespace {

// The sign is tested before the cast, since a negative count would turn into a huge unsigned one.
// The result lies between 0 and `most`.
size_t clamp_count(int64_t n, size_t most) { return n <= 0 ? 0 : std::min(static_cast<size_t>(n), most); }

// Positions count from 1. A start of 0 means 1, a negative start counts back from the end, and a
// start past the end gives an empty text.
Value substr(Args a) {
  const std::string& s = text_arg(a, 0);
  const int64_t n = static_cast<int64_t>(s.size());
  int64_t start = whole(num_arg(a, 1));
  if (start == 0) start = 1;
  // For "ABCDE" and -2 this gives 5 - 2 + 1 = 4, so the result begins at "D". Going back further
  // than the text is long stops at 1.
  if (start < 0) start = std::max<int64_t>(1, n + start + 1);  // counted from the end
  if (start > n) return Value::chr({});
  const size_t rest = static_cast<size_t>(n - start + 1);
  // Without a count the rest of the text is taken; a count of 0 or less gives an empty text.
  const size_t count = given(a, 2) ? clamp_count(whole(num_arg(a, 2)), rest) : rest;
  return Value::chr(s.substr(static_cast<size_t>(start - 1), count));
}

Value left(Args a) {
  const std::string& s = text_arg(a, 0);
  return Value::chr(s.substr(0, clamp_count(whole(num_arg(a, 1)), s.size())));
}

Value right(Args a) {
  const std::string& s = text_arg(a, 0);
  // Limited to the text's length, so the subtraction below cannot wrap round.
  const size_t n = clamp_count(whole(num_arg(a, 1)), s.size());
  return Value::chr(s.substr(s.size() - n));
}

// Returns the 1-based position of the first or last match, 0 when there is none. An empty needle
// is settled beforehand, because find and rfind would report a match for it.
Value at(Args a, bool last) {
  const std::string& needle = text_arg(a, 0);
  const std::string& hay = text_arg(a, 1);
  if (needle.empty()) return Value::num(0);
  const size_t p = last ? hay.rfind(needle) : hay.find(needle);
  return Value::num(p == std::string::npos ? 0.0 : static_cast<double>(p + 1));
}

// Changes ASCII letters only, whatever the locale; other bytes, those of accented letters
// included, pass through unchanged.
Value change_case(Args a, bool to_upper) {
  std::string s = text_arg(a, 0);
  for (char& c : s) {
    if (to_upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!to_upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return Value::chr(std::move(s));
}

// Strips spaces only, so a tab stops it, although EMPTY counts a tab as blank. The b < e bounds
// let a text of nothing but spaces shrink to length zero.
Value trim(Args a, bool leading, bool trailing) {
  const std::string& s = text_arg(a, 0);
  size_t b = 0, e = s.size();
  if (leading)
    while (b < e && s[b] == ' ') ++b;
  if (trailing)
    while (e > b && s[e - 1] == ' ') --e;
  return Value::chr(s.substr(b, e - b));
}

Value space(Args a) {
  const int64_t n = whole(num_arg(a, 0));
  if (n <= 0) return Value::chr({});
  // Checked before the text is built, so an excessive length is not allocated first.
  check_length(static_cast<uint64_t>(n));
  return Value::chr(std::string(static_cast<size_t>(n), ' '));
}

Value replicate(Args a) {
  const std::string& s = text_arg(a, 0);
  const int64_t n = whole(num_arg(a, 1));
  if (n <= 0 || s.empty()) return Value::chr({});
  // Divides rather than multiplies, so a huge n cannot overflow the check. With 3 bytes of text
  // the largest n is 16777216 / 3 = 5592405. The test for an empty text above also keeps the
  // divisor from being 0.
  if (static_cast<uint64_t>(n) > kMaxExprText / s.size()) bad_argument();
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) out += s;
  return Value::chr(std::move(out));
}

// STRTRAN(text, find [, with [, first occurrence to replace [, how many]]]).
Value strtran(Args a) {
  const std::string& s = text_arg(a, 0);
  const std::string& find = text_arg(a, 1);
  static const std::string kNothing;
  const std::string& with = given(a, 2) ? text_arg(a, 2) : kNothing;
  const int64_t first = whole(num_arg_or(a, 3, 1));
  const int64_t most = given(a, 4) ? whole(num_arg(a, 4)) : INT64_MAX;
  if (find.empty()) return Value::chr(s);
  std::string out;
  int64_t seen = 0, done = 0;
  size_t pos = 0;
  // The search runs over the source and resumes after each hit, so inserted text is never searched
  // again: replacing "a" by "aa" in "aaa" ends with six letters. A limit of 0 or less copies the
  // text unchanged.
  for (size_t hit; done < most && (hit = s.find(find, pos)) != std::string::npos; pos = hit + find.size()) {
    out.append(s, pos, hit - pos);
    // Earlier occurrences are counted but copied as they are, and do not use up the limit.
    // "ababab" with "b" to "x", first 2, most 1, gives "abaxab".
    if (++seen >= first) {
      out += with;
      ++done;
    } else {
      out += find;
    }
    // Checked after each hit, so growing output stops near the limit instead of after the whole
    // text.
    check_length(out.size());
  }
  out.append(s, pos, std::string::npos);
  check_length(out.size());
  return Value::chr(std::move(out));
}

// STUFF(text, start, how many to delete, text to insert).
Value stuff(Args a) {
  const std::string& s = text_arg(a, 0);
  const int64_t n = static_cast<int64_t>(s.size());
  // A start of n + 1 is allowed and appends. It also keeps the upper bound for the deletion below
  // from going negative. "ABCDE", 2, 3, "x" gives "AxE".
  const int64_t start = std::clamp<int64_t>(whole(num_arg(a, 1)), 1, n + 1);
  const int64_t del = std::clamp<int64_t>(whole(num_arg(a, 2)), 0, n - start + 1);
  const std::string& ins = text_arg(a, 3);
  // The deletion never exceeds the text's length, so this unsigned sum cannot wrap round.
  check_length(s.size() - static_cast<size_t>(del) + ins.size());
  std::string out = s;
  out.replace(static_cast<size_t>(start - 1), static_cast<size_t>(del), ins);
  return Value::chr(std::move(out));
}

// Names the side that receives the fill: Right puts it after the text, Left before it.
enum class Side { Right, Left, Centre };

// PADR/PADL/PADC(value, width [, fill]): numbers (without leading blanks) and dates
// pad their display form;
// a longer text keeps its first `width` characters.
Value pad(Args a, Side side) {
  if (a.empty()) mismatch();
  if (a[0].is_array() || a[0].is_nil()) mismatch();
  std::string s = a[0].is_text() ? a[0].text() : picture::display(a[0]);
  // A display form of nothing but blanks is left as it is, since there is no first other character
  // to erase up to.
  if (a[0].is_num()) s.erase(0, s.find_first_not_of(' ') == std::string::npos ? 0 : s.find_first_not_of(' '));
  const int64_t w = whole(num_arg(a, 1));
  if (w <= 0) return Value::chr({});
  check_length(static_cast<uint64_t>(w));
  // Only the first byte of the fill text is used; an empty one means a space.
  const char fill = given(a, 2) && !text_arg(a, 2).empty() ? text_arg(a, 2)[0] : ' ';
  const size_t width = static_cast<size_t>(w);
  if (s.size() >= width) return Value::chr(s.substr(0, width));
  const size_t extra = width - s.size();
  // When centring leaves an odd number over, the extra fill goes after the text: "abc" in width 6
  // gets 1 before and 2 after.
  const size_t before = side == Side::Left ? extra : side == Side::Centre ? extra / 2 : 0;
  return Value::chr(std::string(before, fill) + s + std::string(extra - before, fill));
}

// An empty text answers false without running the test. The byte is passed unsigned, so codes
// above 127 do not arrive as negative numbers.
template <typename Test>
Value first_char_is(Args a, Test test) {
  const std::string& s = text_arg(a, 0);
  return Value::logic(!s.empty() && test(static_cast<unsigned char>(s[0])));
}

}  // namespace

void register_text_functions(Functions& f) {
  f.add("SUBSTR", [](ExprContext&, Args a) { return substr(a); });
  f.add("LEFT", [](ExprContext&, Args a) { return left(a); });
  f.add("RIGHT", [](ExprContext&, Args a) { return right(a); });
  f.add("AT", [](ExprContext&, Args a) { return at(a, false); });
  f.add("RAT", [](ExprContext&, Args a) { return at(a, true); });
  f.add("UPPER", [](ExprContext&, Args a) { return change_case(a, true); });
  f.add("LOWER", [](ExprContext&, Args a) { return change_case(a, false); });
  f.add("LTRIM", [](ExprContext&, Args a) { return trim(a, true, false); });
  f.add("RTRIM", [](ExprContext&, Args a) { return trim(a, false, true); });
  f.add("TRIM", [](ExprContext&, Args a) { return trim(a, false, true); });
  f.add("ALLTRIM", [](ExprContext&, Args a) { return trim(a, true, true); });
  f.add("SPACE", [](ExprContext&, Args a) { return space(a); });
  f.add("REPLICATE", [](ExprContext&, Args a) { return replicate(a); });
  f.add("STRTRAN", [](ExprContext&, Args a) { return strtran(a); });
  f.add("STUFF", [](ExprContext&, Args a) { return stuff(a); });
  f.add("PADR", [](ExprContext&, Args a) { return pad(a, Side::Right); });
  f.add("PADL", [](ExprContext&, Args a) { return pad(a, Side::Left); });
  f.add("PADC", [](ExprContext&, Args a) { return pad(a, Side::Centre); });
  f.add("ISALPHA", [](ExprContext&, Args a) {
    return first_char_is(a, [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
  });
  f.add("ISDIGIT",
        [](ExprContext&, Args a) { return first_char_is(a, [](unsigned char c) { return c >= '0' && c <= '9'; }); });
  f.add("ISUPPER",
        [](ExprContext&, Args a) { return first_char_is(a, [](unsigned char c) { return c >= 'A' && c <= 'Z'; }); });
  f.add("ISLOWER",
        [](ExprContext&, Args a) { return first_char_is(a, [](unsigned char c) { return c >= 'a' && c <= 'z'; }); });
  // The remainder keeps the sign of its left operand, so 256 is added before the second one: -1
  // becomes 255.
  f.add("CHR", [](ExprContext&, Args a) {
    // Codes wrap round into one byte, as the customary CHR does for 256 and up.
    const int64_t n = ((whole(num_arg(a, 0)) % 256) + 256) % 256;
    return Value::chr(std::string(1, static_cast<char>(n)));
  });
  // Bytes above 127 give 128 to 255, not negative numbers. An empty text gives 0, the same as a
  // text starting with a zero byte.
  f.add("ASC", [](ExprContext&, Args a) {
    const std::string& s = text_arg(a, 0);
    return Value::num(s.empty() ? 0.0 : static_cast<double>(static_cast<unsigned char>(s[0])));
  });
}

}  // namespace kova::expr
