// Feeds arbitrary bytes to the screen layer's readers: the key decoder (terminal input
// with arbitrary timing), colour strings, UTF-8 text, and drawing and restoring with
// any coordinates and damaged images. None may crash, hang or read outside its input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "services/screen/color.h"
#include "services/screen/cp437.h"
#include "services/screen/key_decoder.h"
#include "services/screen/screen.h"

using namespace kova;

namespace {

int coordinate(const uint8_t* p) {
  // Mostly near the screen, sometimes far outside it.
  int v = static_cast<int8_t>(p[0]);
  return (p[1] & 0x80) ? v * 0x1000000 : v;
}

void check_keys(std::string_view bytes) {
  KeyDecoder d;
  std::vector<InputEvent> out;
  int64_t now = 0;
  for (unsigned char b : bytes) {
    now += b & 0x3F;  // gaps of 0 to 63 ms, either side of the Esc limit
    d.feed(b, now, out);
  }
  d.idle(now + KeyDecoder::kEscapeGapMs, out);
  if (d.pending()) std::abort();
  if (out.size() > bytes.size() + 1) std::abort();
  for (const auto& e : out) {
    if (e.kind != InputEvent::Kind::Key) continue;
    if (e.key == 0 || e.key < -41 || e.key > 310) std::abort();
  }
}

void check_screen(const uint8_t* data, size_t size) {
  Screen s;
  std::string_view all(reinterpret_cast<const char*>(data), size);
  std::string_view colours = all.substr(0, std::min<size_t>(size, 40));
  std::string previous = s.setcolor(colours);
  if (parse_colors(s.setcolor(), ColorSet{}) != s.colors()) std::abort();
  if (parse_colors(previous, ColorSet{}) != ColorSet{}) std::abort();
  for (size_t i = 0; i + 10 <= size; i += 10) {
    const uint8_t* p = data + i;
    int t = coordinate(p + 1), l = coordinate(p + 3), b = coordinate(p + 5), r = coordinate(p + 7);
    std::string_view text = all.substr(i, std::min<size_t>(size - i, p[9] & 0x1F));
    switch (p[0] % 8) {
      case 0: s.say(t, l, text); break;
      case 1: s.box(t, l, b, r, text); break;
      case 2: s.box(t, l, b, r, (p[9] & 1) ? BoxLine::Double : BoxLine::Single); break;
      case 3: s.scroll(t, l, b, r, coordinate(p + 8)); break;
      case 4: s.restore(t, l, b, r, all.substr(i)); break;
      case 5: {
        std::string image = s.save(t, l, b, r);
        if (image.size() % 2 != 0 || image.size() > 4000) std::abort();
        std::string before = s.save();
        s.restore(t, l, b, r, image);
        if (s.save() != before) std::abort();
        break;
      }
      case 6: s.console_write(text); break;
      case 7: s.clear_rect(t, l, b, r); break;
    }
  }
  s.take_damage();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_keys(bytes);
  std::string back = cp437::from_utf8(bytes);
  if (back.size() > size) std::abort();
  // Byte 0 shows as a blank, so it comes back as one; every other byte as itself.
  std::string expected = back;
  for (char& c : expected)
    if (c == '\0') c = ' ';
  if (cp437::from_utf8(cp437::to_utf8(back)) != expected) std::abort();
  check_screen(data, size);
  return 0;
}
