// Splits an expression text into tokens: numbers, the three kinds of strings,
// logical literals, names and operators, each with its column.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kova::expr {

enum class Tok {
  End,
  Number,  // text: the digits as written
  String,  // text: the contents without quotes
  True,
  False,
  Name,  // text: the name in upper case
  LParen,
  RParen,
  LBracket,
  RBracket,
  Comma,
  Arrow,
  Plus,
  Minus,
  Star,
  Slash,
  Percent,
  Power,
  Eq,
  EqEq,
  Ne,
  Lt,
  Gt,
  Le,
  Ge,
  Dollar,
  Not,
  And,
  Or,
};

struct Token {
  Tok kind = Tok::End;
  std::string text;
  int column = 1;  // 1-based position of the token's first character
};

// Throws SyntaxError at the offending column for a character that starts no token
// or a string without its closing quote.
std::vector<Token> tokenize(std::string_view text);

// Printed form of an operator token (".AND.", "<=", ...), for trees and models.
const char* token_text(Tok t);

}  // namespace kova::expr
