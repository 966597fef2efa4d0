/*
 * Works through a fixed list of groups, decides for each whether its index files must be built,
 * and builds them. rebuild_index_groups drives the pass: group_needs_rebuild looks at files and
 * dates, an opener brings the table into the current work area, and build_group indexes what is
 * open there. Directories come from settings variables read at that moment, so these must hold
 * their values before the pass starts. Area 1 is closed after each attempted group, so the next
 * one starts with it empty.
 */
#include "data/allhere_indexes.h"

#include "data/allhere_support.h"
#include "data/cindex.h"
#include "services/runtime/runtime.h"
#include "services/value/error.h"
#include "services/value/text.h"

namespace kova::data {
namespace {

constexpr int64_t kRetryWaitMs = 2000;
// Three tries have two pauses between them, so a table that stays refused costs about four seconds
// of waiting in open_for_rebuild.
constexpr int kOpenAttempts = 3;

// LOGINVC is not watched: if it alone is missing no rebuild starts, yet it is built whenever the
// group is.
constexpr GroupIndex kLogHead[] = {{"LOGHEAD", "LOG", true},
                                   {"LOGNAME", "SHIPNAME", true},
                                   {"LOGINVC", "INVOICE", false},
                                   {"LOGCUST", "CUSTOMER", true},
                                   {"LOGSHIP", "SHIPPER", true}};
constexpr GroupIndex kLogDet[] = {
    {"LOGDET", "LOG", true}, {"LOGDITEM", "ITEM", true}, {"LOGDINVC", "INVOICE", true}, {"LOGDCUST", "CUSTOMER", true}};
constexpr GroupIndex kInvoice[] = {
    {"INVOICE", "INVOICE", true}, {"INVNAME", "SHIPNAME", true}, {"INVCUST", "CUSTOMER", true}};
constexpr GroupIndex kDetail[] = {{"DETAIL", "INVOICE", true}, {"DETITEM", "ITEM", true}};
constexpr GroupIndex kPosShipper[] = {{"SHIPPER", "SHIPPER", true}};
constexpr GroupIndex kShippers[] = {{"SHIPPERS", "SHIPPER", true}, {"SHIPNM", "NAME", false}};
// CUSTPHON keys on the last four characters of PHONE. Trailing blanks are cut first, and the four
// spaces in front keep the key four characters long for short or empty numbers: "555-1234" gives
// "1234", "12" gives two spaces and "12".
constexpr GroupIndex kCustomer[] = {{"CUSTOMER", "CUSTOMER", true},
                                    {"CUSTNAME", "NAME", false},
                                    {"CUSTSHIP", "SHIPNAME", true},
                                    {"CUSTPHON", "RIGHT(space(4)+RTRIM(PHONE),4)", true},
                                    {"CUSTZIP", "ZIP", true}};
constexpr GroupIndex kInv[] = {{"INV", "ITEM", true},
                               {"DESC", "DESC", true},
                               {"VENDOR", "VENDOR+DESC", true},
                               {"VENDITEM", "VENDITEM", true},
                               {"INVTYPE", "TYPE", true}};

constexpr IndexGroup kGroups[] = {
    {"D_DBLOC", "LOGHEAD", kLogHead, "Making/Reindexing the LOGHEAD (LOGHEAD.DBF) Indexes",
     "Cannot Reindex LOGHEAD.DBF Indexes!  Being Used Exclusively!"},
    {"D_DBLOC", "LOGDET", kLogDet, "Making/Reindexing the LOG Detail (LOGDET.DBF) Indexes",
     "Cannot Reindex LOGDET.DBF Indexes!  Being Used Exclusively!"},
    {"D_POSLOC", "invoice", kInvoice, "Making/Reindexing the Invoice (INVOICE.DBF) Indexes",
     "Cannot Reindex INVOICE.DBF Indexes!  Being Used Exclusively!"},
    {"D_POSLOC", "DETAIL", kDetail, "Making/Reindexing the Invoice Detail (DETAIL.DBF) Indexes",
     "Cannot Reindex DETAIL.DBF Indexes!  Being Used Exclusively!"},
    {"D_POSLOC", "SHIPPER", kPosShipper, "Making/Reindexing the SHIPPER Database (SHIPPER.DBF) Indexes",
     "Cannot Reindex SHIPPER.DBF Indexes!  Being Used Exclusively!"},
    {"D_DBLOC", "shippers", kShippers, "Making/Reindexing the shippers Database (shippers.DBF) Indexes",
     "Cannot Reindex SHIPPERS.DBF Indexes!  Being Used Exclusively!"},
    {"D_CUSLOC", "CUSTOMER", kCustomer, "Making/Reindexing the Customers (CUSTOMER.DBF) Indexes",
     "Cannot Reindex CUSTOMER.DBF Indexes!  Being Used Exclusively!"},
    {"D_INVLOC", "INV", kInv, "Making/Reindexing the Inventory (INV.DBF) Indexes",
     "Cannot Reindex the Inventory (INV.DBF) Indexes!  Being Used Exclusively!"},
};

// The directory is joined as it stands, so it must be empty or end in its own separator: "C:\LOG\"
// with LOGHEAD gives "C:\LOG\LOGHEAD.NTX".
std::string index_file(const std::string& dir, const GroupIndex& ix) { return dir + std::string(ix.name) + ".NTX"; }

void build_group(Runtime& rt, const IndexGroup& group, const std::string& dir) {
  const std::string table = dir + std::string(group.table);
  const bool visual = rt.vars.flag_of("D_VISUAL");
  for (const GroupIndex& ix : group.indexes) {
    if (visual) {
      cindex(rt, table, index_file(dir, ix), ix.key);
    } else {
      // Each index is a step of its own, so a retry repeats this index and not the group. If the
      // handler gives the step up, the loop goes on to the next index as long as the table is
      // still open.
      under_handler(rt, [&] { rt.db.current().index_on(ix.key, rt.host_path(index_file(dir, ix)), false); });
    }
    if (!rt.db.used()) break;  // the handler gave the table up
  }
}

}  // namespace

std::span<const IndexGroup> index_groups() { return kGroups; }

bool open_for_rebuild(Runtime& rt, std::string_view dos_name, int attempts) {
  const std::string with_dbf = std::string(dos_name) + ".DBF";
  std::string name;
  if (rt.files.file(with_dbf))
    name = with_dbf;
  else if (rt.files.file(dos_name))
    name = std::string(dos_name);
  else
    return false;
  table::UseOptions exclusive;
  exclusive.exclusive = true;
  for (int left = attempts; left > 0; --left) {
    bool opened = false;
    // A use that returns false is a refusal and costs one attempt. An error is different: a retry
    // asked for by the handler reruns the lambda without using up an attempt, and a step it gives
    // up ends the opening at once.
    if (!under_handler(rt, [&] { opened = rt.db.use(rt.host_path(name), exclusive); })) return false;
    if (opened) return true;
    if (left > 1) rt.os.clock.sleep_ms(kRetryWaitMs);
  }
  return false;
}

bool group_needs_rebuild(Runtime& rt, const IndexGroup& group, bool force) {
  if (force) return true;
  const std::string dir = text::alltrim(rt.vars.text_of(group.dir_var));
  for (const GroupIndex& ix : group.indexes)
    if (ix.watched && !rt.files.file(index_file(dir, ix))) return true;
  // The first index of every group is watched, so at this point its file is known to exist and has
  // a date to compare. Any date but today's counts as stale, a later one included.
  return rt.vars.flag_of("D_AINDEX") && rt.files.file_date(index_file(dir, group.indexes.front())) != today(rt);
}

int rebuild_index_groups(Runtime& rt, bool force, const TableOpener& opener) {
  int rebuilt = 0;
  for (const IndexGroup& group : kGroups) {
    if (!group_needs_rebuild(rt, group, force)) continue;
    const std::string dir = text::alltrim(rt.vars.text_of(group.dir_var));
    const std::string table = dir + std::string(group.table);
    show_message(rt, group.message);
    rt.db.select(1);
    const bool opened = opener ? opener(rt, table, kOpenAttempts) : open_for_rebuild(rt, table, kOpenAttempts);
    if (opened) {
      build_group(rt, group, dir);
      // Counts groups whose table opened, even if the handler gave up one of the indexes.
      ++rebuilt;
    } else {
      rt.tone.tone(2323, 3);
      show_message(rt, group.failure);
      // The next group's message follows at once. A table held by another station is
      // worth a moment to read; a missing one (the point-of-sale tables of a site
      // without them, at every start) stays only until that next message.
      if (rt.files.file(table + ".DBF") || rt.files.file(table)) rt.keys.hold(Keyboard::kReadingSeconds);
    }
    rt.db.select(1);
    rt.db.close_current();
  }
  return rebuilt;
}

}  // namespace kova::data
