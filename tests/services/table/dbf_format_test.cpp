// Table file layout: byte-exact writing, the system's record layouts, and tolerant
// reading of files other programs wrote.
#include <gtest/gtest.h>

#include <filesystem>

#include "services/table/dbf_field.h"
#include "services/table/dbf_format.h"
#include "services/value/date.h"
#include "services/value/error.h"
#include "table_fixture.h"

namespace kova::test {
namespace {

using table::OpenMode;
using table::OpenStatus;
using table::Table;

// A record is the deletion flag plus 5 + 5 + 8 + 1 + 10 bytes, 30 in total. The header is 32
// bytes, five descriptors of 32 and the terminator, 193 in total.
TEST(DbfFormat, WritesTheReferenceExampleByteForByte) {
  TableEnv env;
  env.create("EXAMPLE.DBF", example_fields());
  {
    // The table lives in this inner block, so it is closed before its two files are read and
    // compared.
    auto t = env.open("EXAMPLE.DBF", OpenMode::Exclusive);
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->append_blank());
    t->put(0, Value::chr("ABC"));
    t->put(1, Value::num(12.5, 1));
    t->put(2, Value::date(date::from_ymd(2024, 3, 15)));
    t->put(3, Value::logic(true));
    // The text goes to the memo file; the record keeps only the block number, right-aligned in ten
    // places.
    t->put(4, Value::memo("Hi\r\nthere"));
    ASSERT_TRUE(t->append_blank());
    // Nothing else is put into this record, so it shows what a blank append leaves in each type of
    // field.
    t->set_deleted(true);
  }
  std::string want;
  // 0x83 marks a table with a memo file. The next three bytes are the date: 0x7c is 124 years
  // after 1900, then month 3 and day 15. Record count, header length and record length follow, low
  // byte first.
  want += std::string("\x83\x7c\x03\x0f", 4) + le32(2) + le16(193) + le16(30) + std::string(20, '\0');
  want += descriptor("NAME", 'C', 5, 0) + descriptor("QTY", 'N', 5, 1) + descriptor("SHIPPED", 'D', 8, 0) +
          descriptor("OK", 'L', 1, 0) + descriptor("NOTE", 'M', 10, 0);
  want += '\x0d';
  ASSERT_EQ(want.size(), 193u);
  // Fields follow each other without separators: the blank flag, "ABC  ", " 12.5", the date, T and
  // block number 1.
  want += std::string(" ABC   12.520240315T         1");
  want += "*" + std::string(29, ' ');
  want += '\x1a';
  EXPECT_EQ(TempDir::read(env.dir.file("EXAMPLE.DBF")), want);

  // Two blocks of 512 bytes: block 0 is the header, whose first byte names block 2 as the next
  // free one, and block 1 holds the text. Nine text bytes and two end marks make the 11 replaced,
  // so the size stays 1024.
  std::string memo(1024, '\0');
  memo[0] = 2;
  memo[16] = 3;
  memo.replace(512, 11, "Hi\r\nthere\x1a\x1a");
  EXPECT_EQ(TempDir::read(env.dir.file("EXAMPLE.DBT")), memo);
}

TEST(DbfFormat, LogHeaderLayoutHasTheStatedLengths) {
  const std::vector<FieldSpec> loghead = {
      {"LOG", 'C', 12, 0},      {"CUSTOMER", 'N', 6, 0},   {"INVOICE", 'N', 6, 0},    {"SHIPNAME", 'C', 30, 0},
      {"ATTN", 'C', 30, 0},     {"SHIPADDR1", 'C', 30, 0}, {"SHIPADDR2", 'C', 30, 0}, {"SHIPCITY", 'C', 17, 0},
      {"SHIPSTATE", 'C', 2, 0}, {"SHIPZIP", 'C', 10, 0},   {"PHONE", 'C', 14, 0},     {"TYPE", 'C', 3, 0},
      {"TERMS", 'C', 20, 0},    {"SHIPPER", 'C', 20, 0},   {"FOB", 'C', 20, 0},       {"PROMISED", 'D', 8, 0},
      {"DATE", 'D', 8, 0},      {"TIME", 'C', 8, 0},       {"SHIPDATE", 'D', 8, 0},   {"SHIPTIME", 'C', 8, 0},
      {"BY", 'C', 10, 0},       {"SALESPER", 'C', 3, 0},   {"CUST_PO", 'C', 15, 0},   {"SC", 'L', 1, 0},
      {"SUBTOTAL", 'N', 10, 2}, {"FREIGHT", 'N', 10, 2},   {"ADJUST", 'N', 10, 2},    {"TAXES", 'N', 10, 2},
      {"PAID", 'N', 10, 2},     {"COD", 'N', 10, 2},       {"TAXRATE", 'N', 7, 5},    {"CLASS", 'C', 3, 0},
      {"WHSE", 'N', 3, 0},      {"ZONE", 'C', 6, 0},       {"WEIGHT", 'N', 10, 3},    {"BUNDLE", 'C', 6, 0},
      {"COMMENT", 'C', 50, 0}};
  TableEnv env;
  env.create("LOGHEAD.DBF", loghead);
  std::string bytes = TempDir::read(env.dir.file("LOGHEAD.DBF"));
  // 32 + 37 * 32 + 1 gives the header length of 1217.
  ASSERT_EQ(bytes.size(), 1218u);  // H + the end mark
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0x03);
  EXPECT_EQ(bytes.substr(8, 4), le16(1217) + le16(465));
  EXPECT_EQ(bytes[1216], '\x0d');
  EXPECT_EQ(bytes[1217], '\x1a');
  auto t = env.open("LOGHEAD.DBF");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->field_count(), 37);
  EXPECT_EQ(t->fields()[30].name, "TAXRATE");
  // Offsets count from the deletion flag at 0. The last field is 50 wide, so it starts at 415 in a
  // record of 465.
  EXPECT_EQ(t->fields()[36].offset, 465 - 50);
  // No field is a memo, which is also why the signature above is 0x03, so no memo file may appear.
  EXPECT_FALSE(std::filesystem::exists(env.dir.file("LOGHEAD.DBT")));
}

TEST(DbfFormat, CreationRefusesBadStructures) {
  TableEnv env;
  // A number needs at least two places more than its decimals, for a digit and the point: N 5,4 is
  // refused here, while N 7,5 is accepted below. Names that differ only in letter case count as
  // duplicates.
  const std::vector<std::vector<FieldSpec>> bad = {
      {},
      {{"TOOLONGNAME", 'C', 5, 0}},
      {{"1ST", 'C', 5, 0}},
      {{"A", 'C', 5, 0}, {"a", 'N', 3, 0}},
      {{"A", 'C', 255, 0}},
      {{"A", 'C', 0, 0}},
      {{"A", 'N', 20, 0}},
      {{"A", 'N', 5, 4}},
      {{"A", 'X', 5, 0}},
  };
  for (const auto& fields : bad) {
    try {
      env.create("BAD.DBF", fields);
      ADD_FAILURE() << "created a table with " << fields.size() << " fields";
    } catch (const RuntimeError& e) {
      // Each refusal must carry a text as well as the kind, since the kind alone does not tell
      // which rule was broken.
      EXPECT_EQ(e.kind(), ErrorKind::OpenError);
      EXPECT_FALSE(e.model().empty());
    }
  }
  // A leading underscore is a name the printer driver table uses.
  env.create("GOOD.DBF", {{"_6LPI", 'C', 20, 0}, {"n", 'n', 7, 5}});
  auto t = env.open("GOOD.DBF");
  ASSERT_TRUE(t);
  // Creation takes the name and the type in lower case and keeps the name in upper case; the
  // lookup below ignores case too.
  EXPECT_EQ(t->fields()[1].name, "N");
  EXPECT_EQ(t->field_index("_6lpi"), 0);
}

// read_back differs from value where the field's decimals round it: 10.996 in N 10,2 is stored as
// 11.00 and comes back as 11.
struct NumCase {
  int width, dec;
  double value;
  const char* bytes;
  double read_back;
};

TEST(DbfField, NumbersAreStoredAsStr) {
  const NumCase cases[] = {{10, 2, 100, "    100.00", 100},   {10, 2, -5.5, "     -5.50", -5.5},
                           {10, 2, 0, "      0.00", 0},       {10, 2, 10.996, "     11.00", 11},
                           {7, 5, 0.0625, "0.06250", 0.0625}, {6, 0, 55555, " 55555", 55555},
                           {7, 0, 2.5, "      3", 3},         {5, 0, -9999, "-9999", -9999}};
  for (const NumCase& c : cases) {
    table::FieldDesc f{"N", 'N', c.width, c.dec, 1};
    // The value itself carries two decimals in each case, but the field decides the form: 0.0625
    // in N 7,5 keeps five, and 2.5 in N 7,0 rounds up to 3.
    EXPECT_EQ(table::encode_field(f, Value::num(c.value, 2)), c.bytes) << c.value;
    Value back = table::decode_field(f, c.bytes);
    EXPECT_DOUBLE_EQ(back.number(), c.read_back) << c.bytes;
    // Width and decimals come from the field, so a value read back is shown as wide as its column,
    // however few digits it has.
    EXPECT_EQ(back.width(), c.width);
    EXPECT_EQ(back.decimals(), c.dec);
  }
  table::FieldDesc narrow{"QTY", 'N', 5, 0, 1};
  // The sign takes a place too: -12345 has only five digits but needs six characters.
  for (double v : {123456.0, -12345.0}) {
    try {
      table::encode_field(narrow, Value::num(v));
      ADD_FAILURE() << v << " fit into N 5";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::FieldNumericOverflow);
      EXPECT_EQ(e.description(), "field numeric overflow");
    }
  }
}

TEST(DbfField, OtherTypesAndMismatches) {
  table::FieldDesc c{"C", 'C', 4, 0, 1}, d{"D", 'D', 8, 0, 1}, l{"L", 'L', 1, 0, 1};
  EXPECT_EQ(table::encode_field(c, Value::chr("AB")), "AB  ");
  // Text that is too long is cut without an error, unlike a number that does not fit.
  EXPECT_EQ(table::encode_field(c, Value::chr("ABCDEF")), "ABCD");
  EXPECT_EQ(table::encode_field(d, Value::date(date::from_ymd(1993, 3, 5))), "19930305");
  EXPECT_EQ(table::encode_field(d, Value::date(kEmptyDate)), "        ");
  EXPECT_EQ(table::encode_field(l, Value::logic(false)), "F");
  // No conversion takes place here, even where the text has the very form the field stores, such
  // as "19930305" for a date.
  const std::pair<const table::FieldDesc*, Value> wrong[] = {
      {&c, Value::num(1)}, {&d, Value::chr("19930305")}, {&l, Value::chr("T")}};
  for (const auto& [f, v] : wrong) {
    try {
      table::encode_field(*f, v);
      ADD_FAILURE() << "stored a " << v.type_letter() << " in " << f->type;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::TypeMismatch);
    }
  }
  EXPECT_EQ(table::memo_block("0000000007"), 7u);
  // A blank memo field gives block 0, which stands for no text, as block 0 of the memo file is its
  // header.
  EXPECT_EQ(table::memo_block("          "), 0u);
  EXPECT_EQ(table::memo_field_text(12), "        12");
}

TEST(DbfRead, ToleratesWhatOtherWritersLeave) {
  TableEnv env;
  // Lower-case names, an extra 0x00 after the terminator, NULs in C, blanks, zeros and
  // NULs in N and D, a left-aligned number, no end mark, and a header count larger than
  // the records present.
  std::vector<std::string> descs = {descriptor("name", 'C', 4, 0), descriptor("qty", 'N', 5, 1),
                                    descriptor("when", 'D', 8, 0), descriptor("ok", 'L', 1, 0)};
  // The record length 19 is 1 + 4 + 5 + 8 + 1. The count of 5 is two more than the whole records
  // written below.
  std::string file = header_bytes(0x03, 5, descs, 19, 1);
  // The explicit length is needed, because a plain C string would end at the first NUL.
  file += std::string(" AB\0\0", 5) + " 12.5" + "20240315" + "y";
  file += std::string(" \0\0\0\0", 5) + "     " + "00000000" + "n";
  file += std::string("*ZZZZ") + "3.2  " + std::string(8, '\0') + "?";
  file += std::string(" half");  // a partial fourth record
  env.dir.write("ODD.DBF", file);
  auto t = env.open("ODD.DBF");
  ASSERT_TRUE(t);
  // The data is 3 * 19 + 5 = 62 bytes, which holds three whole records; the partial one does not
  // count.
  EXPECT_EQ(t->record_count(), 3u);
  EXPECT_EQ(t->field_index("NAME"), 0);
  EXPECT_EQ(t->get(0).text(), "AB  ");
  EXPECT_DOUBLE_EQ(t->get(1).number(), 12.5);
  EXPECT_EQ(t->get(2).day(), date::from_ymd(2024, 3, 15));
  EXPECT_TRUE(t->get(3).truth());
  t->go(2);
  EXPECT_EQ(t->get(0).text(), "    ");
  EXPECT_DOUBLE_EQ(t->get(1).number(), 0);
  EXPECT_EQ(t->get(2).day(), kEmptyDate);
  EXPECT_FALSE(t->get(3).truth());
  t->go(3);
  EXPECT_TRUE(t->deleted());
  EXPECT_DOUBLE_EQ(t->get(1).number(), 3.2);
  EXPECT_EQ(t->get(2).day(), kEmptyDate);
  // One past the last whole record is the phantom, although the header's count would still allow a
  // record 4.
  t->go(4);
  EXPECT_TRUE(t->at_phantom());
  EXPECT_EQ(t->recno(), 4u);
  // Reading works with the records present, but the check still reports the header's wrong count.
  auto faults = t->check();
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("counts 5 records but the file holds only 3"), std::string::npos) << faults[0];
  // Opened alone, the count is the records present from the start too.
  t.reset();
  // The shared open had to be dropped first, or this exclusive one would be refused as in use.
  t = env.open("ODD.DBF", OpenMode::Exclusive);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->record_count(), 3u);
}

// Another program cuts the file while it is open: a record the file no longer holds
// whole is the phantom, and a file cut inside its header holds no records.
TEST(DbfRead, FileCutShortWhileOpen) {
  TableEnv env;
  std::vector<std::string> descs = {descriptor("NAME", 'C', 4, 0)};
  std::string file = header_bytes(0x03, 3, descs, 5) + " AAAA BBBB CCCC\x1a";
  // The 16 bytes after the header are three records of 5 and the end mark.
  const size_t header_len = file.size() - 16;
  for (OpenMode mode : {OpenMode::Exclusive, OpenMode::Shared}) {
    for (bool read_ahead : {false, true}) {
      // The file is written anew for each round, because the round before cut it.
      env.dir.write("CUT.DBF", file);
      auto t = env.open("CUT.DBF", mode);
      ASSERT_TRUE(t);
      t->set_read_ahead(read_ahead);
      // 12 bytes keep records 1 and 2, which take 10, and two bytes of record 3.
      std::filesystem::resize_file(env.dir.file("CUT.DBF"), header_len + 12);  // C is cut in half
      t->go(1);
      t->go(2);
      EXPECT_FALSE(t->at_phantom());
      EXPECT_EQ(t->get(0).text(), "BBBB");
      t->go(3);
      EXPECT_TRUE(t->at_phantom()) << "read ahead " << read_ahead;
      // The phantom reads as blanks: neither the leftover byte of the cut record nor the text of
      // the record before may show.
      EXPECT_EQ(t->get(0).text(), "    ");
    }
  }
  env.dir.write("CUT.DBF", file);
  auto t = env.open("CUT.DBF", OpenMode::Shared);
  ASSERT_TRUE(t);
  // The cut comes after the open, so the header was already accepted. The file is now shorter than
  // its header, and the count must come out as 0, not as a negative size wrapped round.
  std::filesystem::resize_file(env.dir.file("CUT.DBF"), header_len - 10);
  EXPECT_EQ(t->record_count(), 0u);
  t->go(1);
  EXPECT_TRUE(t->at_phantom());
}

TEST(DbfRead, RefusesWhatIsNotATable) {
  TableEnv env;
  std::vector<std::string> one = {descriptor("A", 'C', 4, 0)};
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  // Only bytes 8 and 9, the header length, are replaced in an otherwise sound file, so the refusal
  // can come from nothing else.
  auto with_header_length = [&](unsigned h) {
    std::string bytes = header_bytes(0x03, 0, one, 5) + "\x1a";
    bytes.replace(8, 2, le16(h));
    return bytes;
  };
  // The record lengths are chosen to reach one check each: the field of width 0 has record length
  // 1, just the flag, so that it does not fail as a record that is too short.
  const Case cases[] = {
      {"dBASE IV signature", header_bytes(0x04, 0, one, 5) + "\x1a", "signature 0x04"},
      {"FoxPro signature", header_bytes(0xF5, 0, one, 5) + "\x1a", "signature 0xF5"},
      {"a text file", "Hello, this is not a table at all.\r\n", "signature"},
      {"too short", "\x03\x7c", "shorter than a table header"},
      {"header length 0", with_header_length(0), "leaves no room for fields"},
      {"header length of the fixed part only", with_header_length(32), "leaves no room for fields"},
      {"header length past the end", with_header_length(4000), "shorter than its header length 4000"},
      // The descriptor runs on past the header's end: it is not one of the header's.
      {"header length cutting the descriptor", with_header_length(32 + 16), "no field descriptors"},
      {"record shorter than its fields", header_bytes(0x03, 0, one, 3), "record length 3 is shorter than the 5"},
      {"record without room for the deletion flag", header_bytes(0x03, 0, one, 4),
       "record length 4 is shorter than the 5"},
      {"no fields", header_bytes(0x03, 0, {}, 1), "no field descriptors"},
      {"nameless field", header_bytes(0x03, 0, {descriptor("", 'C', 4, 0)}, 5), "field 1 has no name"},
      {"unknown type", header_bytes(0x03, 0, {descriptor("A", 'X', 4, 0)}, 5), "unknown type"},
      {"zero width", header_bytes(0x03, 0, {descriptor("A", 'C', 0, 0)}, 1), "width 0"},
  };
  for (const Case& c : cases) {
    env.dir.write("BAD.DBF", c.bytes);
    std::unique_ptr<Table> t;
    try {
      env.try_open("BAD.DBF", OpenMode::Shared, t);
      ADD_FAILURE() << c.what << " opened";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::OpenError) << c.what;
      // rfind with position 0 matches only at the start, so this asks whether the message begins
      // with these words.
      EXPECT_EQ(e.model().rfind("not a table", 0), 0u) << c.what << ": " << e.model();
      EXPECT_NE(e.model().find(c.reason), std::string::npos) << c.what << ": " << e.model();
    }
  }
}

// The header is read from a buffer that may hold less than the file: nothing past the
// buffer is read, and each name ends with its 11-byte slot.
TEST(DbfRead, HeaderReadsKeepToTheirBytes) {
  const std::string file = header_bytes(0x03, 0, {descriptor("NAME", 'C', 4, 0)}, 5) + "\x1a";
  // 40 bytes are the fixed part of 32 and only 8 bytes of the one descriptor.
  const std::string first_part = file.substr(0, 40);  // on the heap: a read past it shows
  try {
    // The file size passed is the true 66, which covers the header length of 65. The length must
    // therefore be held against the bytes given, not only against the file.
    table::parse_header(first_part, file.size(), "T.DBF", nullptr);
    ADD_FAILURE() << "a header longer than its bytes was read";
  } catch (const RuntimeError& e) {
    EXPECT_NE(e.model().find("shorter than its header length"), std::string::npos) << e.model();
  }
  std::string full_slot = descriptor("", 'C', 4, 0);
  // The name fills its slot and has no closing NUL. A reader that looked for one would run on into
  // the type letter that follows.
  full_slot.replace(0, 11, "ABCDEFGHIJK");
  const table::DbfHeader h = table::parse_header(header_bytes(0x03, 0, {full_slot}, 5), 66, "T.DBF", nullptr);
  ASSERT_EQ(h.fields.size(), 1u);
  EXPECT_EQ(h.fields[0].name, "ABCDEFGHIJK");
}

TEST(DbfRead, MemoFileSitsBesideTheTableInTheSameLetterCase) {
  // The ending is looked for in the last part of the path only: the dot in "/d.x" does not count,
  // so NOTES gets .DBT added. An ending other than .DBF is replaced as well.
  const std::pair<const char*, const char*> cases[] = {{"/d/LOGHEAD.DBF", "/d/LOGHEAD.DBT"},
                                                       {"/d/loghead.dbf", "/d/loghead.dbt"},
                                                       {"/d.x/NOTES", "/d.x/NOTES.DBT"},
                                                       {"KOVAPAS.CFG", "KOVAPAS.DBT"}};
  for (const auto& [dbf, dbt] : cases) EXPECT_EQ(Table::memo_path_for(dbf), dbt) << dbf;
  // A memo file copied in the other letter case is still found.
  TableEnv env;
  env.create("MIX.DBF", {{"NOTE", 'M', 10, 0}});
  std::filesystem::rename(env.dir.file("MIX.DBT"), env.dir.file("MIX.dbt"));
  EXPECT_TRUE(env.open("MIX.DBF"));
}

TEST(DbfRead, MissingFileAndMissingMemoAreOpenErrors) {
  TableEnv env;
  std::unique_ptr<Table> t;
  EXPECT_THROW(env.try_open("NONE.DBF", OpenMode::Shared, t), RuntimeError);
  env.create("M.DBF", {{"NOTE", 'M', 10, 0}});
  // The table file itself is intact; its missing memo file alone must make the open fail.
  std::filesystem::remove(env.dir.file("M.DBT"));
  try {
    env.try_open("M.DBF", OpenMode::Shared, t);
    ADD_FAILURE() << "opened without its memo file";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::OpenError);
    // The error names the memo file rather than the table, so the user learns which of the two is
    // missing.
    EXPECT_NE(e.subject().find("M.DBT"), std::string::npos);
  }
}

}  // namespace
}  // namespace kova::test
