// The 255 work areas of a station: the current area, SELECT and aliases, the SET
// EXACT / DELETED / EXCLUSIVE settings, NETERR, and the fields expressions see.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "services/expr/context.h"
#include "services/expr/fields.h"
#include "services/files/clock.h"
#include "services/files/io.h"
#include "services/table/area.h"

namespace kova {
class Vars;
class Functions;
class ErrorSystem;
}  // namespace kova

namespace kova::table {

inline constexpr int kWorkAreas = 255;

class Workspace : public FieldAccess {
 public:
  Workspace(io::FileIO& io, Clock& clock);
  ~Workspace() override;
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // The expression services that filters, keys, relations and LOCATE run with (plain
  // USE and moves in record order need none); the context sees this workspace's
  // fields and follows SET EXACT.
  void use_expressions(Vars& vars, Functions& funcs, ErrorSystem& errors);
  // Or the program's own context (the Runtime's), which then sees this workspace's
  // fields; SET EXACT is that context's setting from then on. It must outlive us.
  void use_expressions(ExprContext& shared);
  bool has_expressions() const { return ctx_ != nullptr; }
  // "expression error" when use_expressions was never called.
  ExprContext& expr_context();

  io::FileIO& io() const { return io_; }
  Clock& clock() const { return clock_; }

  // ---- settings ----
  void set_exact(bool on);
  bool exact() const { return ctx_ ? ctx_->exact : exact_; }
  void set_deleted(bool hide) { hide_deleted_ = hide; }
  bool deleted_hidden() const { return hide_deleted_; }
  void set_exclusive(bool on) { exclusive_ = on; }
  bool exclusive() const { return exclusive_; }

  // ---- areas ----
  // SELECT n; 0 selects the first free area (the last one when all are used).
  void select(int n);
  // SELECT alias (or a number written as text); an unknown alias is an error.
  void select(std::string_view alias);
  int selected() const { return current_; }
  Area& current() { return *areas_[static_cast<size_t>(current_)]; }
  // Area n (1..255); out of range is an error.
  Area& area(int n);
  const Area& area(int n) const;
  // ALIAS(n): "" when area n is empty; 0 means the current area.
  std::string alias(int n = 0) const;
  bool used(int n = 0) const;

  // ---- opening and closing ----
  // USE in the current area; false (and NETERR) when another station holds the file.
  bool use(const std::string& path, const UseOptions& opts = {});
  void close_current();
  // CLOSE DATABASES: every area, then area 1 is selected.
  void close_all();
  void commit_all();
  // REPLACE of one field, which may name its area: "NAME", "B->LOG".
  void replace(std::string_view field, const Value& v);
  void unlock_all();
  bool neterr() const { return neterr_; }
  void set_neterr(bool v) { neterr_ = v; }

  // Makes area n current while something is evaluated on its behalf.
  class AreaScope {
   public:
    AreaScope(Workspace& ws, int n) : ws_(ws), saved_(ws.current_) { ws.current_ = n; }
    ~AreaScope() { ws_.current_ = saved_; }
    AreaScope(const AreaScope&) = delete;
    AreaScope& operator=(const AreaScope&) = delete;

   private:
    Workspace& ws_;
    int saved_;
  };

  // Called by areas when what they hold changes.
  void layout_changed(int n);

  // ---- FieldAccess ----
  int current_area() const override { return current_; }
  int area_of(std::string_view alias) const override;
  FieldRef find_field(int area, std::string_view name) const override;
  uint64_t layout_generation(int area) const override;
  Value field_value(FieldRef f) const override;
  RawField raw_field(FieldRef f) const override;
  const char* record_bytes(int area) const override;

 private:
  io::FileIO& io_;
  Clock& clock_;
  std::unique_ptr<ExprContext> own_ctx_;
  ExprContext* ctx_ = nullptr;
  // Slot 0 is unused so that area numbers index directly.
  std::array<std::unique_ptr<Area>, kWorkAreas + 1> areas_;
  std::array<uint64_t, kWorkAreas + 1> generations_{};
  uint64_t next_generation_ = first_layout_generation();
  int current_ = 1;
  bool exact_ = false;
  bool hide_deleted_ = false;
  bool exclusive_ = false;
  bool neterr_ = false;
};

// Registers the table functions (RECNO, EOF, ALIAS, INDEXKEY, NETERR, ...) of the
// workspace into the expression layer's registry.
void register_table_functions(Functions& funcs, Workspace& ws);

}  // namespace kova::table
