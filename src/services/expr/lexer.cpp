// The tokenizer of expression texts. A '[' right after a name, ')' or ']' opens a
// subscript; anywhere else it opens a string, as the language reads it.
#include "services/expr/lexer.h"

#include <cctype>

#include "services/expr/syntax_error.h"
#include "services/value/text.h"

namespace kova::expr {

namespace {

bool is_name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }


// The dotted words: .T. .F. .Y. .N. .AND. .OR. .NOT. (any letter case).
bool dotted_word(std::string_view rest, Tok& kind, size_t& len) {
  static constexpr struct { const char* word; Tok kind; } kWords[] = {
      {".T.", Tok::True},  {".F.", Tok::False}, {".Y.", Tok::True},   {".N.", Tok::False},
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

bool opens_subscript(const std::vector<Token>& out) {
  if (out.empty()) return false;
  Tok k = out.back().kind;
  return k == Tok::Name || k == Tok::RParen || k == Tok::RBracket;
}

}  // namespace

std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  auto push = [&](Tok kind, size_t start, size_t len, std::string text = {}) {
    out.push_back(Token{kind, std::move(text), static_cast<int>(start) + 1});
    i = start + len;
  };
  while (i < s.size()) {
    const char c = s[i];
    const size_t start = i;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (is_digit(c) || (c == '.' && i + 1 < s.size() && is_digit(s[i + 1]))) {
      size_t j = i;
      while (j < s.size() && is_digit(s[j])) ++j;
      // A point belongs to the number unless it starts a dotted word (1.AND. ...).
      if (j < s.size() && s[j] == '.' && !(j + 1 < s.size() && std::isalpha(static_cast<unsigned char>(s[j + 1])))) {
        ++j;
        while (j < s.size() && is_digit(s[j])) ++j;
      }
      push(Tok::Number, start, j - start, std::string(s.substr(start, j - start)));
      continue;
    }
    if (c == '"' || c == '\'' || (c == '[' && !opens_subscript(out))) {
      const char close = c == '[' ? ']' : c;
      const size_t end = s.find(close, i + 1);
      if (end == std::string_view::npos) throw SyntaxError(static_cast<int>(start) + 1);
      push(Tok::String, start, end + 1 - start, std::string(s.substr(i + 1, end - i - 1)));
      continue;
    }
    if (is_name_start(c)) {
      size_t j = i;
      std::string name;
      while (j < s.size() && is_name_char(s[j])) name.push_back(text::upper(s[j++]));
      push(Tok::Name, start, j - start, std::move(name));
      continue;
    }
    if (c == '.') {
      Tok kind;
      size_t len;
      if (dotted_word(s.substr(i), kind, len)) {
        push(kind, start, len);
        continue;
      }
      throw SyntaxError(static_cast<int>(start) + 1);
    }
    auto next_is = [&](char n) { return i + 1 < s.size() && s[i + 1] == n; };
    switch (c) {
      case '(': push(Tok::LParen, start, 1); continue;
      case ')': push(Tok::RParen, start, 1); continue;
      case '[': push(Tok::LBracket, start, 1); continue;
      case ']': push(Tok::RBracket, start, 1); continue;
      case ',': push(Tok::Comma, start, 1); continue;
      case '+': push(Tok::Plus, start, 1); continue;
      case '-':
        if (next_is('>')) push(Tok::Arrow, start, 2);
        else push(Tok::Minus, start, 1);
        continue;
      case '*':
        if (next_is('*')) push(Tok::Power, start, 2);
        else push(Tok::Star, start, 1);
        continue;
      case '^': push(Tok::Power, start, 1); continue;
      case '/': push(Tok::Slash, start, 1); continue;
      case '%': push(Tok::Percent, start, 1); continue;
      case '$': push(Tok::Dollar, start, 1); continue;
      case '#': push(Tok::Ne, start, 1); continue;
      case '=':
        if (next_is('=')) push(Tok::EqEq, start, 2);
        else push(Tok::Eq, start, 1);
        continue;
      case '!':
        if (next_is('=')) push(Tok::Ne, start, 2);
        else push(Tok::Not, start, 1);
        continue;
      case '<':
        if (next_is('=')) push(Tok::Le, start, 2);
        else if (next_is('>')) push(Tok::Ne, start, 2);
        else push(Tok::Lt, start, 1);
        continue;
      case '>':
        if (next_is('=')) push(Tok::Ge, start, 2);
        else push(Tok::Gt, start, 1);
        continue;
      default: throw SyntaxError(static_cast<int>(start) + 1);
    }
  }
  out.push_back(Token{Tok::End, {}, static_cast<int>(s.size()) + 1});
  return out;
}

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
