/*
 * Edits copies of the current record's character fields and writes them back together. The inputs
 * change only the shared copies, so the record stays untouched and unlocked while the user types.
 */
#include "printer/fempedit5.h"

#include <memory>
#include <vector>

#include "log/femp_edit.h"
#include "log/get_pic1.h"
#include "services/runtime/runtime.h"
#include "shell/helpers.h"

namespace kova::printer {

namespace {

constexpr int kRowsPerColumn = 21;
constexpr int kLabelWidth = 12;

struct EditedField {
  std::string name;
  Value copy;
};

}  // namespace

std::string fempedit5(Runtime& rt) {
  ProcFrame frame(rt, "FEMPEDIT5");
  table::Area& area = rt.db.current();
  table::Table& t = area.table();
  // Shared between this function and the closures of each input, which all work on the same
  // copies.
  auto fields = std::make_shared<std::vector<EditedField>>();
  std::vector<int> positions;
  for (int i = 0; i < t.field_count(); ++i) {
    const table::FieldDesc& d = t.fields()[static_cast<size_t>(i)];
    if (d.type != 'C') continue;
    fields->push_back({d.name, t.get(i)});
    positions.push_back(i + 1);
  }

  rt.screen.set_cursor(true);
  for (size_t k = 0; k < fields->size(); ++k) {
    const int n = positions[k];
    const EditedField& f = (*fields)[k];
    Get g;
    g.name = f.name;
    // Places follow the position in the table, so a field of another type leaves a gap. Position
    // 21 is at row 22, and position 22 starts the right column at row 2.
    g.row = n <= kRowsPerColumn ? n + 1 : n - kRowsPerColumn + 1;
    g.col = n <= kRowsPerColumn ? 5 : 45;
    g.picture = shiplog::picture_for(f.name, f.copy);
    g.get = [fields, k] { return (*fields)[k].copy; };
    g.set = [fields, k](const Value& v) { (*fields)[k].copy = v; };
    rt.gets.add_after_say(rt.screen, shell::pad(f.name + ": ", kLabelWidth), std::move(g));
  }

  const ReadResult result = rt.read();
  // Nothing is locked unless there is something to store.
  if (result.escaped || result.last_key == 27 || area.eof() || fields->empty()) return {};
  shiplog::lock_record_retrying(rt, area);
  // Releases the lock on leaving, even if the replace throws.
  struct Unlock {
    table::Area& a;
    ~Unlock() { a.unlock(); }
  } unlock{area};
  std::vector<std::pair<std::string, Value>> assignments;
  for (const EditedField& f : *fields) assignments.emplace_back(f.name, f.copy);
  area.replace(assignments);
  return {};
}

}  // namespace kova::printer
