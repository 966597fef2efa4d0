/*
 * Keeps the table layouts as static data: a field array per table, an index array where the table
 * has indexes, and a TableLayout that joins both to a file name and a directory setting. The
 * accessors return references to these single objects, and sample_records tells tables apart by
 * their addresses, so a copied layout is not recognised there. Index keys are expression texts
 * that name fields of the same table, so renaming a field means changing its keys as well.
 * created_tables lists the layouts for the first-run set-up, and record_length adds up the widths
 * of one layout.
 */
#include "data/layouts.h"

#include <array>

namespace kova::data {
namespace {

// Each entry is name, type letter, width and decimals. The width of a numeric field includes the
// decimal point, so TAXRATE with 7 and 5 leaves one digit before the point, as in 0.06250. Widths
// differ between tables: SHIPCITY has 17 characters here and 22 in kCustomer, so code that copies
// fields across cannot assume equal sizes.
const FieldSpec kLogHead[] = {
    {"LOG", 'C', 12, 0},      {"CUSTOMER", 'N', 6, 0},   {"INVOICE", 'N', 6, 0},    {"SHIPNAME", 'C', 30, 0},
    {"ATTN", 'C', 30, 0},     {"SHIPADDR1", 'C', 30, 0}, {"SHIPADDR2", 'C', 30, 0}, {"SHIPCITY", 'C', 17, 0},
    {"SHIPSTATE", 'C', 2, 0}, {"SHIPZIP", 'C', 10, 0},   {"PHONE", 'C', 14, 0},     {"TYPE", 'C', 3, 0},
    {"TERMS", 'C', 20, 0},    {"SHIPPER", 'C', 20, 0},   {"FOB", 'C', 20, 0},       {"PROMISED", 'D', 8, 0},
    {"DATE", 'D', 8, 0},      {"TIME", 'C', 8, 0},       {"SHIPDATE", 'D', 8, 0},   {"SHIPTIME", 'C', 8, 0},
    {"BY", 'C', 10, 0},       {"SALESPER", 'C', 3, 0},   {"CUST_PO", 'C', 15, 0},   {"SC", 'L', 1, 0},
    {"SUBTOTAL", 'N', 10, 2}, {"FREIGHT", 'N', 10, 2},   {"ADJUST", 'N', 10, 2},    {"TAXES", 'N', 10, 2},
    {"PAID", 'N', 10, 2},     {"COD", 'N', 10, 2},       {"TAXRATE", 'N', 7, 5},    {"CLASS", 'C', 3, 0},
    {"WHSE", 'N', 3, 0},      {"ZONE", 'C', 6, 0},       {"WEIGHT", 'N', 10, 3},    {"BUNDLE", 'C', 6, 0},
    {"COMMENT", 'C', 50, 0},
};
constexpr IndexSpec kLogHeadIdx[] = {
    {"LOGHEAD.NTX", "LOG"},      {"LOGNAME.NTX", "SHIPNAME"}, {"LOGINVC.NTX", "INVOICE"},
    {"LOGCUST.NTX", "CUSTOMER"}, {"LOGSHIP.NTX", "SHIPPER"},
};

// LOG, INVOICE and CUSTOMER have the same type and width as in kLogHead. Keep them equal, because
// both tables are indexed on them and a key taken from a header record must match the keys of its
// detail records.
const FieldSpec kLogDet[] = {
    {"LOG", 'C', 12, 0},    {"ITEM", 'C', 12, 0},   {"DESC", 'C', 30, 0},    {"QTY", 'N', 7, 0},
    {"DESC2", 'C', 30, 0},  {"PRICE", 'N', 10, 2},  {"COST", 'N', 10, 2},    {"WEIGHT", 'N', 10, 3},
    {"TAXABLE", 'L', 1, 0}, {"INVOICE", 'N', 6, 0}, {"CUSTOMER", 'N', 6, 0}, {"DATE", 'D', 8, 0},
    {"CLASS", 'C', 3, 0},
};
constexpr IndexSpec kLogDetIdx[] = {
    {"LOGDET.NTX", "LOG"},
    {"LOGDITEM.NTX", "ITEM"},
    {"LOGDINVC.NTX", "INVOICE"},
    {"LOGDCUST.NTX", "CUSTOMER"},
};

const FieldSpec kShippers[] = {
    {"SHIPPER", 'C', 20, 0},  {"NAME", 'C', 30, 0},   {"ATTN", 'C', 30, 0}, {"ADDRESS1", 'C', 30, 0},
    {"ADDRESS2", 'C', 30, 0}, {"CITY", 'C', 17, 0},   {"STATE", 'C', 2, 0}, {"ZIP", 'C', 10, 0},
    {"PHONE1", 'C', 14, 0},   {"PHONE2", 'C', 14, 0}, {"FAX", 'C', 14, 0},
};
constexpr IndexSpec kShippersIdx[] = {{"SHIPPERS.NTX", "SHIPPER"}, {"SHIPNM.NTX", "NAME"}};

const FieldSpec kCustomer[] = {
    {"CUSTOMER", 'N', 6, 0},  {"NAME", 'C', 30, 0},     {"ATTN", 'C', 30, 0},      {"ADDR1", 'C', 30, 0},
    {"ADDR2", 'C', 30, 0},    {"CITY", 'C', 22, 0},     {"STATE", 'C', 2, 0},      {"ZIP", 'C', 10, 0},
    {"PHONE", 'C', 14, 0},    {"SHIPNAME", 'C', 30, 0}, {"SHIPADDR1", 'C', 30, 0}, {"SHIPADDR2", 'C', 30, 0},
    {"SHIPCITY", 'C', 22, 0}, {"SHIPSTATE", 'C', 2, 0}, {"SHIPZIP", 'C', 10, 0},   {"SHIPPHONE", 'C', 14, 0},
    {"SALESPER", 'C', 3, 0},  {"TAXRATE", 'N', 6, 4},   {"TERMS", 'C', 20, 0},     {"SHIPPER", 'C', 20, 0},
    {"FOB", 'C', 20, 0},      {"DATE", 'D', 8, 0},      {"LASTDATE", 'D', 8, 0},   {"TYPE", 'C', 3, 0},
    {"CLASS", 'C', 3, 0},     {"PBM", 'N', 6, 3},       {"PBL", 'N', 6, 3},        {"SALESPTD", 'N', 10, 2},
    {"SALESYTD", 'N', 10, 2}, {"DUE", 'N', 10, 2},      {"PAID_PURC", 'N', 10, 2}, {"LIMIT", 'N', 10, 2},
    {"FAX", 'C', 14, 0},      {"PRICEX", 'N', 1, 0},    {"ACTIVE", 'L', 1, 0},     {"CREDCARD", 'C', 20, 0},
    {"TAXCODE", 'C', 3, 0},
};
// The CUSTPHON key is the last four characters of the phone: "(555) 555-1234" gives "1234". The
// four spaces in front keep the key four characters long when the trimmed phone is shorter, so
// "12" becomes two spaces and "12", and a blank phone gives four spaces.
constexpr IndexSpec kCustomerIdx[] = {
    {"CUSTOMER.NTX", "CUSTOMER"}, {"CUSTNAME.NTX", "NAME"},
    {"CUSTSHIP.NTX", "SHIPNAME"}, {"CUSTPHON.NTX", "RIGHT(space(4)+RTRIM(PHONE),4)"},
    {"CUSTZIP.NTX", "ZIP"},
};

const FieldSpec kInv[] = {
    {"ITEM", 'C', 12, 0},     {"DESC", 'C', 30, 0},     {"DESC2", 'C', 30, 0},   {"ONHAND", 'N', 7, 0},
    {"ALLOCATED", 'N', 7, 0}, {"ONORDER", 'N', 7, 0},   {"BO", 'N', 7, 0},       {"SOLDPTD", 'N', 7, 0},
    {"SOLDYTD", 'N', 7, 0},   {"VENDITEM", 'C', 12, 0}, {"VENDOR", 'C', 10, 0},  {"DATE", 'D', 8, 0},
    {"LASTDATE", 'D', 8, 0},  {"COST", 'N', 10, 2},     {"AVGCOST", 'N', 10, 2}, {"REALCOST", 'N', 10, 2},
    {"RETAIL", 'N', 10, 2},   {"PRICE", 'N', 10, 2},    {"PRICE1", 'N', 10, 2},  {"PRICE2", 'N', 10, 2},
    {"PRICE3", 'N', 10, 2},   {"PRICE4", 'N', 10, 2},   {"PRICE5", 'N', 10, 2},  {"STOCKLEVEL", 'N', 7, 0},
    {"TYPE", 'C', 3, 0},      {"CLASS", 'C', 3, 0},     {"TAXABLE", 'L', 1, 0},  {"SERIALNO", 'L', 1, 0},
    {"WEIGHT", 'N', 8, 2},    {"UNIT", 'C', 3, 0},      {"UNITQTY", 'N', 7, 0},  {"PACKQTY", 'C', 6, 0},
    {"BOM", 'L', 1, 0},       {"NS", 'L', 1, 0},        {"TI", 'L', 1, 0},       {"LOCATION", 'C', 3, 0},
};
// VENDOR+DESC makes a 40-character key, 10 for the vendor and 30 for the description. The vendor
// part keeps its trailing blanks, so the items of one vendor stay together and sort by
// description.
constexpr IndexSpec kInvIdx[] = {
    {"INV.NTX", "ITEM"},          {"DESC.NTX", "DESC"},    {"VENDOR.NTX", "VENDOR+DESC"},
    {"VENDITEM.NTX", "VENDITEM"}, {"INVTYPE.NTX", "TYPE"},
};

// The code fields hold the text of an expression such as CHR(27)+CHR(15), not the bytes it yields,
// which is why they are 50 wide. The longest text in the sample drivers takes 40 characters.
const FieldSpec kPDriver[] = {
    {"NAME", 'C', 30, 0},      {"LINEFEED", 'C', 30, 0},  {"NORMAL", 'C', 50, 0},    {"SMALL", 'C', 50, 0},
    {"BOLDON", 'C', 50, 0},    {"BOLDOFF", 'C', 50, 0},   {"_6LPI", 'C', 50, 0},     {"_8LPI", 'C', 50, 0},
    {"PORTRAIT", 'C', 50, 0},  {"LANDSCAPE", 'C', 50, 0}, {"RESET", 'C', 50, 0},     {"SPEC_STR1", 'C', 50, 0},
    {"SPEC_STR2", 'C', 50, 0}, {"SPEC_STR3", 'C', 50, 0}, {"SPEC_STR4", 'C', 50, 0}, {"SPEC_STR5", 'C', 50, 0},
    {"RUN_CMD", 'C', 50, 0},
};

// Help texts per prompt. LASTUSER holds a whole sign-in name (30 characters).
const FieldSpec kKovaHelp[] = {
    {"MODULE", 'C', 10, 0},    {"CALLPRG", 'C', 10, 0}, {"HELPVAR", 'C', 10, 0},
    {"HELP_NOTE", 'M', 10, 0}, {"LASTDATE", 'D', 8, 0}, {"LASTUSER", 'C', 30, 0},
};
// The three parts start at fixed positions 0, 10 and 20 of a 30-character key, so a lookup has to
// pad the module and calling program names to 10 characters each.
constexpr IndexSpec kKovaHelpIdx[] = {{"KOVAHELP.NTX", "MODULE+CALLPRG+HELPVAR"}};

const TableLayout kLogHeadT{"LOGHEAD.DBF", "D_DBLOC", kLogHead, kLogHeadIdx};
const TableLayout kLogDetT{"LOGDET.DBF", "D_DBLOC", kLogDet, kLogDetIdx};
const TableLayout kShippersT{"SHIPPERS.DBF", "D_DBLOC", kShippers, kShippersIdx};
const TableLayout kCustomerT{"CUSTOMER.DBF", "D_CUSLOC", kCustomer, kCustomerIdx};
const TableLayout kInvT{"INV.DBF", "D_INVLOC", kInv, kInvIdx};
// No index is declared, so this table has no key order to seek in.
const TableLayout kPDriverT{"PDRIVER.DBF", "", kPDriver, {}};
const TableLayout kKovaHelpT{"KOVAHELP.DBF", "", kKovaHelp, kKovaHelpIdx};

// The pointers refer to the same objects the accessors return. Change the 6 when adding a table:
// too small does not compile, too large fills the rest with null pointers. The help table is left
// out of this list.
constexpr std::array<const TableLayout*, 6> kCreated = {&kCustomerT, &kInvT,      &kLogHeadT,
                                                        &kLogDetT,   &kShippersT, &kPDriverT};

}  // namespace

const TableLayout& loghead() { return kLogHeadT; }
const TableLayout& logdet() { return kLogDetT; }
const TableLayout& shippers() { return kShippersT; }
const TableLayout& customer() { return kCustomerT; }
const TableLayout& inv() { return kInvT; }
const TableLayout& pdriver() { return kPDriverT; }
const TableLayout& kovahelp() { return kKovaHelpT; }

std::span<const TableLayout* const> created_tables() { return kCreated; }

// For logdet() the fields add up to 145, so the result is 146. A layout without fields gives 1.
int record_length(const TableLayout& t) {
  int r = 1;
  for (const auto& f : t.fields) r += f.len;
  return r;
}

}  // namespace kova::data
