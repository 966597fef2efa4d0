// Feeds arbitrary pictures, start values and key sequences to input fields, a READ of
// two fields, MENU TO and ACHOICE. None may crash, hang or read outside its buffers; a
// field's value keeps its type and a text keeps at least its length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "services/files/clock.h"
#include "services/forms/achoice.h"
#include "services/forms/gets.h"
#include "services/forms/gets_buffer.h"
#include "services/forms/menu.h"
#include "services/forms/read.h"
#include "services/keys/keyboard.h"
#include "services/screen/headless_terminal.h"
#include "services/value/error.h"

using namespace kova;

namespace {

// The keys a form knows, so short inputs reach every branch; other bytes type themselves.
int key_of(uint8_t b) {
  static const int special[] = {5, 24, 19, 4, 1, 6, 18, 3, 31, 30, 29, 23, 26, 2, 22, 7, 8, 25, 20, 13, 27, 28, -1};
  if (b >= 0xE9) return special[(b - 0xE9) % (sizeof special / sizeof special[0])];
  return b;
}

Value start_value(uint8_t kind, std::string_view text) {
  switch (kind % 5) {
    case 0: return Value::chr(std::string(text));
    case 1:
      return Value::num(static_cast<double>(static_cast<int8_t>(text.empty() ? 0 : text[0])) * 7.25, 1 + kind % 19,
                        kind % 6);
    case 2: return Value::date(text.empty() ? 0 : 2440000 + static_cast<uint8_t>(text[0]) * 97);
    case 3: return Value::logic(kind & 0x80);
    default: return Value::memo(std::string(text));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint8_t kind = data[0];
  const size_t pic_len = std::min<size_t>(data[1] % 24, size - 4);
  const size_t val_len = std::min<size_t>(data[2] % 40, size - 4 - pic_len);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::string picture(rest.substr(0, pic_len));
  const std::string text(rest.substr(pic_len, val_len));
  const std::string_view keys = rest.substr(pic_len + val_len);
  const Value start = start_value(kind, text);

  // The field alone.
  GetBuffer buf(start, picture);
  for (unsigned char k : keys) {
    buf.key(key_of(k), k & 1);
    if (buf.cursor() < 0 || (buf.width() > 0 && buf.cursor() >= buf.width())) std::abort();
    if (buf.cursor_column() < 0 || buf.cursor_column() >= std::max(buf.shown_width(), 1)) std::abort();
    if (static_cast<int>(buf.shown().size()) != buf.shown_width()) std::abort();
    if (auto v = buf.value()) {
      if (v->type() != start.type()) std::abort();
      if (start.is_text() && v->text().size() < start.text().size()) std::abort();
    }
  }

  // A READ of two fields, then a menu and a list over the same keys.
  VirtualClock clock{LocalTime{2026, 1, 1, 0, 0, 0, 0}};
  HeadlessTerminal term{clock};
  Screen screen;
  term.attach(screen);
  Keyboard kb{term, clock};
  Gets gets;
  Value a = start, b = Value::chr("xyz");
  auto field = [&](Value& v, int row) {
    Get g;
    g.name = "v";
    g.row = row;
    g.col = static_cast<int>(kind % 90) - 5;  // partly off the screen at times
    g.picture = picture;
    g.get = [&v] { return v; };
    g.set = [&v](const Value& nv) { v = nv; };
    if (kind & 0x40)
      g.valid = [&v] { return Value::logic(v.is_text() ? v.text().find('q') == std::string::npos : true); };
    return g;
  };
  for (unsigned char k : keys) term.script().key(key_of(k));
  try {
    gets.add(screen, field(a, 3));
    gets.add(screen, field(b, 24));
    read(screen, kb, gets, "FUZZ");
    if (a.type() != start.type()) std::abort();
    Menu menu;
    for (int i = 0; i < 1 + kind % 6; ++i)
      menu.prompt(screen, i, i * 7, text.substr(0, static_cast<size_t>(i) % 4 + 1), text);
    menu_to(screen, kb, menu, MenuSettings{(kind & 1) != 0, kind % 26, (kind & 2) != 0}, kind % 8, "FUZZ", "OPT");
    AchoiceArgs args;
    args.items = std::make_shared<Array>();
    for (size_t i = 0; i < text.size(); ++i) args.items->push_back(Value::chr(text.substr(i, 3)));
    args.selectable = Value::array(text.size() / 2);
    for (size_t i = 0; i < text.size() / 2; ++i) args.selectable.elements()[i] = Value::logic(text[i] & 1);
    args.top = kind % 30 - 3, args.left = kind % 85 - 3, args.bottom = args.top + kind % 9,
    args.right = args.left + kind % 13;
    args.initial_item = kind % 11 - 2;
    args.initial_row = kind % 7 - 1;
    if (kind & 0x20) args.function = [&](int mode, int, int) { return mode == 3 ? kb.lastkey() % 4 : 2; };
    achoice(screen, kb, args);
  } catch (const InputEnded&) {
  } catch (const RuntimeError&) {}
  return 0;
}
