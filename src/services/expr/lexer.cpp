// The tokenizer of expression texts. A '[' right after a name, ')' or ']' opens a
// subscript; anywhere else it opens a string, as the language reads it.
#include "services/expr/lexer.h"

#include <cctype>

#include "services/expr/syntax_error.h"
#include "services/value/text.h"

namespace kova::expr {

namespace {

// The cast matters: std::isalpha and std::isalnum are undefined for negative arguments, and a
// plain char above 127 may be negative.
bool is_name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The dotted words: .T. .F. .Y. .N. .AND. .OR. .NOT. (any letter case).
bool dotted_word(std::string_view rest, Tok& kind, size_t& len) {
  static constexpr struct {
    const char* word;
    Tok kind;
  } kWords[] = {
      {".T.", Tok::True},  {".F.", Tok::False}, {".Y.", Tok::True},  {".N.", Tok::False},
      {".AND.", Tok::And}, {".OR.", Tok::Or},   {".NOT.", Tok::Not},
  };
  for (const auto& w : kWords) {
    std::string_view word(w.word);
    if (rest.size() < word.size()) continue;
    bool match = true;
    for (size_t i = 0; i < word.size() && match; ++i) match = text::upper(rest[i]) == word[i];
    if (match) {
      kind = w.kind;
      len = word.size();
      return true;
    }
  }
  return false;
}

// Decides by the last token pushed, not by the previous character, so blanks make no difference: A
// [1] is a subscript just as A[1] is. At the start of the text or after an operator or comma the
// answer is false and the bracket opens a string.
bool opens_subscript(const std::vector<Token>& out) {
  if (out.empty()) return false;
  Tok k = out.back().kind;
  return k == Tok::Name || k == Tok::RParen || k == Tok::RBracket;
}

// Where a number starting at `i` ends: digits, then a point and more digits unless
// the point starts a dotted word (1.AND. ...).
size_t number_end(std::string_view s, size_t i) {
  size_t j = i;
  while (j < s.size() && is_digit(s[j])) ++j;
  // Any letter after the point leaves the point out of the number, without checking for a whole
  // dotted word. 1.AND. ends after the 1, while 12.5 and 1. keep their point. For .5 the first
  // loop takes nothing and the point is taken here.
  if (j < s.size() && s[j] == '.' && !(j + 1 < s.size() && std::isalpha(static_cast<unsigned char>(s[j + 1])))) {
    ++j;
    while (j < s.size() && is_digit(s[j])) ++j;
  }
  return j;
}

// The operator or punctuation at `i`, the longer one where two share a first
// character ("->" before "-", "<=" and "<>" before "<"); false for anything else.
bool symbol_at(std::string_view s, size_t i, Tok& kind, size_t& len) {
  const auto next_is = [&](char n) { return i + 1 < s.size() && s[i + 1] == n; };
  // Sets both outputs and returns true whichever way it goes, so that a case can return its result
  // directly.
  const auto one_or_two = [&](char second, Tok two, Tok one) {
    const bool pair = next_is(second);
    kind = pair ? two : one;
    len = pair ? 2 : 1;
    return true;
  };
  len = 1;
  switch (s[i]) {
    case '(': kind = Tok::LParen; return true;
    case ')': kind = Tok::RParen; return true;
    case '[': kind = Tok::LBracket; return true;
    case ']': kind = Tok::RBracket; return true;
    case ',': kind = Tok::Comma; return true;
    case '+': kind = Tok::Plus; return true;
    case '^': kind = Tok::Power; return true;
    case '/': kind = Tok::Slash; return true;
    case '%': kind = Tok::Percent; return true;
    case '$': kind = Tok::Dollar; return true;
    case '#': kind = Tok::Ne; return true;
    case '-': return one_or_two('>', Tok::Arrow, Tok::Minus);
    case '*': return one_or_two('*', Tok::Power, Tok::Star);
    case '=': return one_or_two('=', Tok::EqEq, Tok::Eq);
    case '!': return one_or_two('=', Tok::Ne, Tok::Not);
    case '>': return one_or_two('=', Tok::Ge, Tok::Gt);
    // The character < has two longer forms, so <> is tested before the helper tries <=.
    case '<':
      if (next_is('>')) {
        kind = Tok::Ne;
        len = 2;
        return true;
      }
      return one_or_two('=', Tok::Le, Tok::Lt);
    default: return false;
  }
}

}  // namespace

std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  // Every token but End goes through here: the column is the 0-based start plus one, and i moves
  // past the token.
  auto push = [&](Tok kind, size_t start, size_t len, std::string text = {}) {
    out.push_back(Token{kind, std::move(text), static_cast<int>(start) + 1});
    i = start + len;
  };
  while (i < s.size()) {
    const char c = s[i];
    const size_t start = i;
    Tok kind;
    size_t len;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
    } else if (is_digit(c) || (c == '.' && i + 1 < s.size() && is_digit(s[i + 1]))) {
      // A point gets here only with a digit behind it, so .5 is a number and .T. goes on to
      // dotted_word.
      const size_t end = number_end(s, i);
      push(Tok::Number, start, end - start, std::string(s.substr(start, end - start)));
    } else if (c == '"' || c == '\'' || (c == '[' && !opens_subscript(out))) {
      // The first closing character ends the string, as there is no escape; the other quote kinds
      // may stand inside. For "ab" at position 0, end is 3: the token is 4 long and its text is
      // the 2 characters between.
      const size_t end = s.find(c == '[' ? ']' : c, i + 1);
      if (end == std::string_view::npos) throw SyntaxError(static_cast<int>(start) + 1);
      push(Tok::String, start, end + 1 - start, std::string(s.substr(i + 1, end - i - 1)));
    } else if (is_name_start(c)) {
      size_t j = i;
      std::string name;
      while (j < s.size() && is_name_char(s[j])) name.push_back(text::upper(s[j++]));
      push(Tok::Name, start, j - start, std::move(name));
    } else if (c == '.' ? dotted_word(s.substr(i), kind, len) : symbol_at(s, i, kind, len)) {
      push(kind, start, len);
    } else {
      throw SyntaxError(static_cast<int>(start) + 1);
    }
  }
  // The closing token is there even for an empty text, and its column is one past the last
  // character: 4 for A+1.
  out.push_back(Token{Tok::End, {}, static_cast<int>(s.size()) + 1});
  return out;
}

// Spellings that share a token come out alike: #, != and <> all print as <>, ^ as **, ! as .NOT.
// Numbers, strings, names, logical literals and End give an empty text.
const char* token_text(Tok t) {
  switch (t) {
    case Tok::Plus: return "+";
    case Tok::Minus: return "-";
    case Tok::Star: return "*";
    case Tok::Slash: return "/";
    case Tok::Percent: return "%";
    case Tok::Power: return "**";
    case Tok::Eq: return "=";
    case Tok::EqEq: return "==";
    case Tok::Ne: return "<>";
    case Tok::Lt: return "<";
    case Tok::Gt: return ">";
    case Tok::Le: return "<=";
    case Tok::Ge: return ">=";
    case Tok::Dollar: return "$";
    case Tok::Not: return ".NOT.";
    case Tok::And: return ".AND.";
    case Tok::Or: return ".OR.";
    case Tok::LParen: return "(";
    case Tok::RParen: return ")";
    case Tok::LBracket: return "[";
    case Tok::RBracket: return "]";
    case Tok::Comma: return ",";
    case Tok::Arrow: return "->";
    default: return "";
  }
}

}  // namespace kova::expr
