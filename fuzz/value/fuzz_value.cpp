// Feeds arbitrary bytes to the value layer's readers and writers: dates, stored
// numeric fields, VAL, pictures and STR. None may crash or read outside its input,
// and the texts they produce keep their promised widths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "services/value/compare.h"
#include "services/value/date.h"
#include "services/value/error.h"
#include "services/value/number.h"
#include "services/value/picture.h"

using namespace kova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  // First 8 bytes: a double; then a split point; the rest is text and picture.
  double d;
  std::memcpy(&d, data, sizeof d);
  const size_t split = data[8];
  std::string_view rest(reinterpret_cast<const char*>(data + 9), size - 9);
  std::string_view text = rest.substr(0, split < rest.size() ? split : rest.size());
  std::string_view pic = rest.substr(text.size());

  const DayNumber day = date::ctod(text);
  if (day != kEmptyDate && date::ctod(date::dtoc(day)) != day && date::year(day) >= 1950 && date::year(day) <= 2049)
    std::abort();  // a windowed date must read back
  if (date::dtos(date::from_dtos(text)).size() != 8) std::abort();

  const Value v = number::val(text);
  (void)number::parse_field(text);
  const int width = static_cast<int>(data[8] % 40), dec = static_cast<int>(data[0] % 20);
  if (number::str(d, width, dec).size() != static_cast<size_t>(width)) std::abort();
  if (number::str(v).size() != static_cast<size_t>(v.width())) std::abort();
  (void)number::round_half_away(d, dec - 10);

  const Value values[] = {Value::num(d), Value::chr(std::string(text)), Value::date(day), Value::logic(d > 0), Value()};
  for (const Value& x : values) {
    const std::string out = picture::transform(x, pic);
    const picture::Picture p = picture::parse(pic);
    if (x.is_num() && !p.tmpl.empty() && out.size() != p.tmpl.size() &&
        p.tmpl.find_first_of("9#$*") != std::string::npos)
      std::abort();  // a numeric template fixes the width
    (void)picture::display(x);
  }
  try {
    (void)compare::compare(values[1], Value::chr(std::string(pic)), data[0] & 1);
    (void)compare::compare(values[0], values[2], false);
  } catch (const RuntimeError&) {}
  return 0;
}
