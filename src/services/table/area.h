// One work area: the open table with its alias, index list and controlling order,
// record pointer and flags, filter, relations, LOCATE state and index upkeep.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/expr/expression.h"
#include "services/table/ntx.h"
#include "services/table/table.h"
#include "services/value/value.h"

namespace kova::table {

class Workspace;

// Called once per record while an index is built: the record number and the count.
using IndexProgress = std::function<void(uint32_t recno, uint32_t count)>;

// The most relations one area may hold.
inline constexpr size_t kMaxRelations = 8;

struct UseOptions {
  std::vector<std::string> indexes;  // host paths; ".NTX" added when there is no extension
  std::string alias;                 // empty: the file name without extension
  bool exclusive = false;            // also taken when SET EXCLUSIVE is on
  bool read_only = false;            // no writes: a table on a read-only share or CD
};

// The arrays AFIELDS fills; any of them may be left out.
struct FieldArrays {
  Array* names = nullptr;
  Array* types = nullptr;
  Array* lengths = nullptr;
  Array* decimals = nullptr;
};

class Area {
 public:
  Area(Workspace& ws, int number);
  ~Area();
  Area(const Area&) = delete;
  Area& operator=(const Area&) = delete;

  int number() const { return number_; }
  bool used() const { return table_ != nullptr; }
  // "" when nothing is open.
  const std::string& alias() const { return alias_; }
  // The open table; "database required" when the area is empty.
  Table& table() const;

  // Opens the table (closing what the area held first). InUse when another station
  // refuses the open; the area is then left closed.
  OpenStatus use(const std::string& path, const UseOptions& opts);
  void close();

  // ---- pointer state ----
  uint32_t recno() const;
  uint32_t lastrec() const;
  bool eof() const { return used() && eof_; }
  bool bof() const { return used() && bof_; }
  bool found() const { return used() && found_; }
  bool deleted() const { return used() && table_->deleted(); }

  // ---- navigation (controlling index order, else record order) ----
  void go_top();
  void go_bottom();
  void go_to(uint32_t recno);
  // Returns the records really moved, signed, not counting a step onto the phantom
  // record (what a browser needs to know).
  int64_t skip(int64_t n = 1);
  // SEEK: the first visible record whose key starts with (character, exact off) or
  // equals the value; failure leaves the pointer on the phantom record (EOF).
  bool seek(const Value& v);
  // SET FILTER TO: an empty text clears it. The pointer does not move.
  void set_filter(std::string_view condition);
  void set_filter(Expression condition);
  const std::string& filter_text() const { return filter_text_; }
  // LOCATE FOR cond [WHILE cond] from the top, CONTINUE from the next record.
  bool locate(std::string_view for_cond, std::string_view while_cond = {});
  bool continue_locate();

  // ---- relations ----
  // SET RELATION TO key INTO the child area (by number or alias); the child follows
  // at once and after every move of this area.
  void set_relation(std::string_view key, int child_area);
  void set_relation(std::string_view key, std::string_view child_alias);
  void clear_relations();
  // Forgets the relations into area `child` (it was closed).
  void drop_relations_into(int child);
  size_t relation_count() const { return relations_.size(); }

  // ---- indexes ----
  void set_index(const std::vector<std::string>& paths);
  void set_order(int order);
  int index_order() const { return used() ? order_ : 0; }
  int index_count() const { return static_cast<int>(indexes_.size()); }
  // The key text of index n (1-based, 0 the controlling one); "" when there is none.
  std::string index_key(int n) const;
  // INDEX ON: the new index becomes the only open one and controls; `progress` is
  // called once per record (once with 0, 0 for an empty table).
  void index_on(std::string_view key, const std::string& path, bool unique, const IndexProgress& progress = {});
  // REINDEX: "exclusive required" on a shared table.
  void reindex(const IndexProgress& progress = {});
  NtxFile* index_file(int n) const;

  // ---- changes ----
  // REPLACE keeps every open index up to date; a shared table needs the record (or
  // file) lock first, else "lock required". The phantom record takes no change.
  void replace(std::string_view field, const Value& v);
  void replace(const std::vector<std::pair<std::string, Value>>& assignments);
  // False (and NETERR) when another station holds the file; the new record is
  // current and, on a shared table, locked.
  bool append_blank();
  // Bulk appends (APPEND FROM), in steps around the count. Before the header counts
  // the staged records, index_staged() lists the keys of some (R bytes each, numbered
  // from `first`), or index_rebuilt_with_staged() rebuilds every open index from the
  // counted records and the `staged` ones after them (a large append, on a table
  // opened exclusively or under our file lock): a writer stopped before the count then
  // leaves entries for uncounted numbers, which the next append removes, and never a
  // counted record out of an index. index_appended() after the count puts the pointer
  // on the last record.
  void index_staged(uint32_t first, std::string_view records);
  void index_rebuilt_with_staged(uint32_t staged);
  void index_appended(uint32_t last);
  void delete_record();
  void recall();
  // Need exclusive use ("exclusive required"); the open indexes are rebuilt.
  void pack();
  void zap();
  void commit();
  bool lock();
  bool flock();
  void unlock();

  // ---- queries ----
  // The highest number `field` holds (numeric, or a text of digits such as a log
  // number), by value; 0 when no record holds one. From an open index whose key is the
  // field alone: a numeric one's last key; a text one's every key up to 16,384 keys,
  // and beyond that, in a few page reads, the end of the run of consecutive numbers
  // that the last key beginning with a digit starts (the highest when the numbers were
  // given in order; the number after it is never held). Without such an index, every
  // record.
  double highest_number(std::string_view field);
  // The lowest whole number from 1 up to `limit` that no record holds in `field`
  // (deleted records count: their numbers are still taken); 0 when every one is held.
  // From an open numeric index whose key is the field alone, its keys in order up to the
  // first gap; without one, every record.
  double lowest_free_number(std::string_view field, double limit);

  // ---- structure ----
  int fcount() const { return used() ? table_->field_count() : 0; }
  // "" past the last field.
  std::string field_name(int n) const;
  // AFIELDS: fills the arrays given (growing shorter ones) and returns FCOUNT.
  int afields(const FieldArrays& out) const;

 private:
  struct OpenIndex;
  struct Relation {
    Expression key;
    int child = 0;
  };

  // navigation pieces (area_nav.cpp)
  bool visible();
  bool read_record(uint32_t recno);
  void settle_phantom();
  bool first_visible(bool from_end);
  bool step_visible(bool forward);
  void after_move();
  void sync_cursor();
  bool key_matches(const std::string& key, const std::string& sought) const;
  bool continue_from_here();
  // relations (area_relation.cpp)
  void position_children();
  void position_by(const Value& v);
  // indexes (area_index.cpp)
  std::string key_of_current(OpenIndex& ix);
  std::unique_ptr<OpenIndex> open_index(const std::string& path);
  // Lists records 1 to the count, then `staged` records past it.
  std::unique_ptr<OpenIndex> build_index(Expression key, const std::string& path, bool unique, uint32_t staged,
                                         const IndexProgress& progress);
  void rebuild_indexes(const IndexProgress& progress, uint32_t staged = 0);
  // An index opened on a table that counts records it never took account of (appended
  // by a program without it) has them listed now, or is refused when it cannot be.
  void cover_counted(OpenIndex& ix);
  // PACK and ZAP: the table change between emptying the indexes and rebuilding them.
  void renumber_records(const std::function<void()>& change);
  std::vector<std::string> keys_of_current();
  // `moved`, when given, counts the indexes done before one that failed.
  void update_keys(const std::vector<std::string>& before, size_t* moved = nullptr);
  OpenIndex* controlling() const;

  Workspace& ws_;
  int number_;
  std::unique_ptr<Table> table_;
  std::string alias_;
  std::vector<std::unique_ptr<OpenIndex>> indexes_;
  int order_ = 0;
  bool eof_ = true, bof_ = true, found_ = false;
  bool cursor_synced_ = false;  // the controlling cursor stands on the current record
  bool relating_ = false;       // guards against relation cycles
  std::optional<Expression> filter_;
  std::string filter_text_;
  std::vector<Relation> relations_;
  std::optional<Expression> locate_for_, locate_while_;
};

}  // namespace kova::table
