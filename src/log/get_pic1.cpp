// GET_PIC1: pictures from a value's type and width.
#include "log/get_pic1.h"

#include <algorithm>

#include "services/runtime/runtime.h"
#include "services/value/number.h"
#include "shell/helpers.h"

namespace kova::shiplog {

namespace {

// The names that hold general-ledger account numbers, shown as 5 + 6 digits.
constexpr std::string_view kAccountNames = "GL_ENTRY,CREDIT,DEBIT";

std::string text_picture(std::string_view name, size_t length) {
  const size_t width = std::min<size_t>(length, 78);
  if (width >= 21) return "@S20";
  // An empty name is "contained" in any text; only a real name picks the account form.
  const std::string key = shell::upper_alltrim(name);
  if (!key.empty() && kAccountNames.find(key) != std::string_view::npos) return "XXXXX-XXXXXX";
  return "@KS" + std::to_string(width);
}

std::string number_picture(const Value& value) {
  const int width = value.width() > 0 ? value.width() : 10;
  const std::string shown = number::str(value.number(), width, std::max(0, value.decimals()));
  const size_t point = shown.find('.');
  if (point == std::string::npos) return std::string(shown.size(), '9');
  return std::string(point, '9') + "." + std::string(shown.size() - point - 1, '9');
}

}  // namespace

std::string picture_for(std::string_view name, const Value& value) {
  if (value.is_char()) return text_picture(name, value.text().size());
  if (value.is_num()) return number_picture(value);
  return {};
}

std::string get_pic1(Runtime& rt, std::string_view name) { return picture_for(name, rt.eval(name)); }

}  // namespace kova::shiplog
