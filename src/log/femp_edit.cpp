// FEMPEDIT: the form, its copies and the write-back under a record lock.
#include "log/femp_edit.h"

#include <memory>
#include <vector>

#include "log/get_pic1.h"
#include "services/keys/key_codes.h"
#include "services/runtime/runtime.h"
#include "shell/helpers.h"

namespace kova::shiplog {

namespace {

constexpr int kRowsPerColumn = 21;
constexpr int kLabelWidth = 12;
constexpr int kRetryWaitMs = 100;

struct FormField {
  int index = 0;  // in the table, from 0
  std::string name;
  char type = 'C';
  Value copy;
};

void write_back(Runtime& rt, table::Area& area, const std::vector<FormField>& fields) {
  lock_record_retrying(rt, area);
  std::vector<std::pair<std::string, Value>> assignments;
  assignments.reserve(fields.size());
  for (const FormField& f : fields) assignments.emplace_back(f.name, f.copy);
  // Unlocked even when a value is refused, so no station is kept waiting on us.
  struct Unlock {
    table::Area& a;
    ~Unlock() { a.unlock(); }
  } unlock{area};
  area.replace(assignments);
}

}  // namespace

void lock_record_retrying(Runtime& rt, table::Area& area) {
  while (!area.lock()) {
    rt.keys.nextkey();
    rt.os.clock.sleep_ms(kRetryWaitMs);
  }
}

std::string fempedit(Runtime& rt) {
  ProcFrame frame(rt, "FEMPEDIT");
  rt.screen.set_cursor(true);
  table::Area& area = rt.db.current();
  table::Table& t = area.table();
  const int shown = std::min(t.field_count(), kFormFields);

  // Shared with the input fields, which outlive nothing of this call.
  auto fields = std::make_shared<std::vector<FormField>>();
  fields->reserve(static_cast<size_t>(shown));
  for (int i = 0; i < shown; ++i) {
    const table::FieldDesc& d = t.fields()[static_cast<size_t>(i)];
    fields->push_back({i, d.name, d.type, t.get(i)});
  }

  for (size_t i = 0; i < fields->size(); ++i) {
    const FormField& f = (*fields)[i];
    if (f.type == 'M') continue;
    const int n = static_cast<int>(i);
    Get g;
    g.name = f.name;
    g.row = 2 + n % kRowsPerColumn;
    g.col = n < kRowsPerColumn ? 5 : 45;
    g.picture = picture_for(f.name, f.copy);
    g.get = [fields, i] { return (*fields)[i].copy; };
    g.set = [fields, i](const Value& v) { (*fields)[i].copy = v; };
    rt.gets.add_after_say(rt.screen, shell::pad(f.name + ": ", kLabelWidth), std::move(g));
  }

  const ReadResult result = rt.read();
  if (!result.escaped && result.last_key != key::kEsc && !area.eof()) write_back(rt, area, *fields);
  return {};
}

}  // namespace kova::shiplog
