// Column text of the report generator.
#include "services/report/report_text.h"

#include <array>

#include "services/value/date.h"
#include "services/value/number.h"

namespace kova::report {

std::string value_text(const Value& v, int decimals) {
  switch (v.type()) {
    case Type::Num: {
      NumFormat f = v.format();
      // A number without a positive width of its own takes the width a fresh number of the same
      // value and decimals gets.
      if (f.width <= 0) f = Value::num(v.number(), f.dec).format();
      return number::str(v.number(), f.width, decimals < 0 ? f.dec : decimals);
    }
    case Type::Date: return date::dtoc(v.day());
    case Type::Logic: return v.truth() ? ".T." : ".F.";
    case Type::Char:
    case Type::Memo: return v.text();
    default: return {};
  }
}

namespace {

// The bytes that may end a piece; every other byte is passed over with one look-up.
constexpr std::array<bool, 256> kMayEnd = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : {';', '\n', '\r', '\x8d'}) t[c] = true;
  return t;
}();

}  // namespace

std::string_view next_piece(std::string_view& rest, size_t width, bool semicolons) {
  size_t stop = rest.size(), skip = 0;
  for (size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (!kMayEnd[static_cast<unsigned char>(c)]) continue;
    if (semicolons && c == ';') {
      stop = i;
      skip = 1;
      break;
    }
    if (c == '\n') {
      stop = i;
      skip = 1;
      break;
    }
    if (c == '\r' || c == '\x8d') {
      const bool pair = i + 1 < rest.size() && rest[i + 1] == '\n';
      // A lone 0x8D is an ordinary byte and the scan goes on, while a lone CR does end the piece.
      if (c == '\r' || pair) {
        stop = i;
        skip = pair ? 2 : 1;
        break;
      }
    }
  }
  std::string_view piece;
  if (stop <= width) {
    piece = rest.substr(0, stop);
    // A delimiter at the very end leaves `rest` empty, so "ab;" gives one piece, while "a;;b"
    // gives "a", "" and "b".
    rest.remove_prefix(stop + skip);
  } else {
    // The byte just past the width is searched too, so a word that exactly fills it stays whole:
    // "hello world" at width 5 finds the blank at 5, gives "hello" and leaves "world".
    size_t blank = rest.substr(0, width + 1).find_last_of(' ');
    if (blank == std::string_view::npos || blank == 0) {
      piece = rest.substr(0, width);
      rest.remove_prefix(width);
    } else {
      piece = rest.substr(0, blank);
      rest.remove_prefix(blank + 1);
    }
  }
  return rtrimmed(piece);
}

std::vector<std::string> pieces(std::string_view text, size_t width, bool semicolons) {
  std::vector<std::string> out;
  // At width 0 next_piece can cut nothing off a text that does not start with a delimiter, and the
  // loop would never end.
  if (width == 0) return out;
  while (!text.empty()) out.emplace_back(next_piece(text, width, semicolons));
  return out;
}

std::string number_cell(std::string_view str_text, size_t width) {
  std::string out;
  append_number_cell(out, str_text, width);
  return out;
}

}  // namespace kova::report
