/*
 * Puts a Runtime on a platform made of a temporary directory, a virtual clock and a headless
 * terminal. A test usually makes its tables first, then runs procedures that take scripted keys
 * and draw on the terminal, and reads text and colour back from there. Procedures reach the disk
 * through the caller's seam when one is given; make_table() goes past it, so a planned fault does
 * not hit the set-up.
 */
#include "support/session/session.h"

#include "services/files/posix_io.h"
#include "services/screen/color.h"
#include "services/table/table.h"
#include "services/value/error.h"

namespace kova::test {

Session::Session(LocalTime start, io::FileIO* io) : clock_(start), fs_(io::make_posix_io()), terminal_(clock_) {
  env_["KOVA_DRIVE_C"] = dir_.path();
  // Looks in env_ at each call, so a value given by set_env() later is seen by the next lookup.
  auto lookup = [this](std::string_view name) -> std::optional<std::string> {
    auto it = env_.find(name);
    if (it == env_.end()) return std::nullopt;
    return it->second;
  };
  platform_ = std::make_unique<Platform>(Platform{io != nullptr ? *io : *fs_, clock_, terminal_, lookup, dir_.path()});
  rt_ = std::make_unique<Runtime>(*platform_);
}

bool Session::run(const std::function<void()>& procedure) {
  try {
    procedure();
  } catch (const InputEnded&) {
    return true;
  }
  return false;
}

std::string Session::row_text(int row) const {
  std::string t = text(row, 0, Screen::kCols);
  // On a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole text is erased.
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

std::string Session::dump() const {
  std::string out;
  for (const std::string& line : terminal_.lines_utf8()) out += line + "\n";
  return out;
}

std::string Session::colour(int row, int col) const { return color_pair_text(attr(row, col)); }

void Session::make_table(const std::string& name, const std::vector<FieldSpec>& fields, const std::vector<Row>& rows) {
  const std::string path = dir_.file(name);
  table::Table::create(*fs_, clock_, path, fields);
  std::unique_ptr<table::Table> t;
  table::OpenOptions o;
  o.mode = table::OpenMode::Exclusive;
  if (table::Table::open(*fs_, clock_, path, o, t) != table::OpenStatus::Ok)
    throw RuntimeError(ErrorKind::OpenError).with_subject(name);
  for (const Row& row : rows) {
    if (!t->append_blank()) throw RuntimeError(ErrorKind::OpenError).with_subject(name);
    // A row shorter than the field list leaves the remaining fields blank.
    for (size_t i = 0; i < row.size(); ++i)
      if (!row[i].is_nil()) t->put(static_cast<int>(i), row[i]);
  }
}

void Session::use(const std::string& name, const std::string& alias, const std::vector<std::string>& indexes) {
  table::UseOptions opts;
  opts.alias = alias;
  for (const auto& ix : indexes) opts.indexes.push_back(dir_.file(ix));
  if (!rt().db.use(dir_.file(name), opts)) throw RuntimeError(ErrorKind::OpenError).with_subject(name);
}

}  // namespace kova::test
