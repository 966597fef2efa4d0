// The index tree: build, order, seeks, stepping across pages, unique keys, key text,
// and insert/remove checked against a model under random operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "ntx_fixture.h"
#include "services/table/internal/ntx_format.h"
#include "services/value/error.h"

namespace kova::table::test {
namespace {

ErrorKind kind_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.kind();
  }
  return ErrorKind::MultipleErrors;  // stands for "nothing raised"
}

TEST(NtxTree, BuildOrdersByKeyThenRecordOverManyPages) {
  NtxFixture fx;
  std::mt19937 rng(7);
  std::vector<Entry> entries;
  for (uint32_t r = 1; r <= 5000; ++r) entries.emplace_back(key_of(rng() % 700, 6), r);  // many equal keys
  auto file = fx.build(entries, 6, false, 1024);
  std::vector<Entry> want = entries;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(scan(*file), want);
  std::vector<Entry> back = scan_back(*file);
  std::reverse(back.begin(), back.end());
  EXPECT_EQ(back, want);
  EXPECT_EQ(file->entry_count(), 5000u);
  EXPECT_EQ(file->check(), "");

  // The same order after closing and opening again.
  file.reset();
  auto again = NtxFile::open(*fx.io, fx.path);
  EXPECT_EQ(scan(*again), want);
}

// Keys longer than the 8 bytes sorted at a time, sharing their first 8, and entries
// handed over in no order of record: ties of whole keys still go by record number.
TEST(NtxTree, BuildOrdersLongSharedKeysFromEntriesInAnyOrder) {
  NtxFixture fx;
  std::mt19937 rng(11);
  std::vector<Entry> entries;
  for (uint32_t r = 1; r <= 6000; ++r) entries.emplace_back("SAME PREFIX " + key_of(rng() % 900, 8), r);
  std::shuffle(entries.begin(), entries.end(), rng);
  auto file = fx.build(entries, 20, false, 1024);
  std::vector<Entry> want = entries;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(scan(*file), want);
  EXPECT_EQ(file->check(), "");
}

// Entries handed over in key order already (log numbers given in entry order) are
// taken as they are; ties handed over against record order, or one pair out of key
// order at the very end, are still sorted.
TEST(NtxTree, BuildTakesEntriesInOrderAndSortsTiesAndLatePairs) {
  enum class Disorder { None, TiesReversed, LastPairSwapped };
  for (Disorder d : {Disorder::None, Disorder::TiesReversed, Disorder::LastPairSwapped}) {
    NtxFixture fx;
    std::vector<Entry> entries;
    for (uint32_t r = 1; r <= 4000; ++r) entries.emplace_back(key_of(r / 3, 9), r);
    if (d == Disorder::TiesReversed)
      for (size_t i = 0; i + 1 < entries.size(); i += 3) std::swap(entries[i].second, entries[i + 1].second);
    if (d == Disorder::LastPairSwapped) std::swap(entries[entries.size() - 1], entries[entries.size() - 2]);
    auto file = fx.build(entries, 9, false, 1024);
    std::vector<Entry> want = entries;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(scan(*file), want) << static_cast<int>(d);
    EXPECT_EQ(file->check(), "");
  }
}

TEST(NtxTree, EmptyIndexHasNoPosition) {
  NtxFixture fx;
  auto file = fx.build({}, 4);
  NtxCursor c(*file);
  EXPECT_FALSE(c.first());
  EXPECT_FALSE(c.last());
  EXPECT_FALSE(c.seek(""));
  EXPECT_FALSE(c.valid());
  EXPECT_EQ(file->check(), "");
}

TEST(NtxTree, PartialSeekOnCharacterKeys) {
  NtxFixture fx;
  auto file = fx.build({{"ABC ", 4}, {"AB  ", 3}, {"ABD ", 1}, {"B   ", 2}, {"AB  ", 5}}, 4);
  NtxCursor c(*file);
  struct Case {
    std::string sought;
    bool found;
    bool valid;
    uint32_t recno;  // where the cursor stands
  };
  const Case cases[] = {
      {"AB", true, true, 3},                               // first key starting with AB
      {"AB  ", true, true, 3},                             // the whole key
      {"ABC", true, true, 4},     {"", true, true, 3},     // empty finds the first of the order
      {"AA", false, true, 3},                              // not found: on the next key
      {"ABCZ", false, true, 1},   {"C", false, false, 0},  // past the end
      {"AB   X", false, true, 4},                          // longer than the key: equals none, stops after "AB  "
  };
  for (const Case& k : cases) {
    EXPECT_EQ(c.seek(k.sought), k.found) << '"' << k.sought << '"';
    EXPECT_EQ(c.valid(), k.valid) << '"' << k.sought << '"';
    if (k.valid) {
      EXPECT_EQ(c.recno(), k.recno) << '"' << k.sought << '"';
    }
  }
  // From past the end a step back reaches the last entry.
  ASSERT_FALSE(c.seek("Z"));
  ASSERT_TRUE(c.prev());
  EXPECT_EQ(c.recno(), 2u);
}

TEST(NtxTree, ExactSeekOnNumericAndDateKeys) {
  NtxFixture fx;
  NtxBuildSpec spec;
  spec.key = {NtxKeyType::Num, 8, 2};
  spec.key_text = "TOTAL";
  NtxEntries input(8);
  const double totals[] = {5.25, -3.0, 0.0, 1000.0, -3.0, 7.5};
  for (uint32_t r = 0; r < 6; ++r) input.add(encode_key(Value::num(totals[r], 2), spec.key), r + 1);
  auto file = NtxFile::build(*fx.io, fx.path, spec, input);
  NtxCursor c(*file);
  EXPECT_TRUE(c.seek(encode_seek(Value::num(-3.0, 0), spec.key)));
  EXPECT_EQ(c.recno(), 2u);
  ASSERT_TRUE(c.next());
  EXPECT_EQ(c.recno(), 5u);  // equal keys in record order
  EXPECT_FALSE(c.seek(encode_seek(Value::num(6.0, 0), spec.key)));
  EXPECT_EQ(c.recno(), 6u);  // the next greater: 7.50
  // Order: -3, -3, 0, 5.25, 7.5, 1000.
  std::vector<uint32_t> order;
  for (const Entry& e : scan(*file)) order.push_back(e.second);
  EXPECT_EQ(order, (std::vector<uint32_t>{2, 5, 3, 1, 6, 4}));
}

TEST(NtxTree, SteppingBothWaysAcrossPageBoundaries) {
  // About 20 entries a page: three levels. Also with a cache of two pages, so that
  // every move reads its pages again.
  for (size_t cache : {size_t{8192}, size_t{2}}) {
    NtxFixture fx;
    std::vector<Entry> entries;
    for (uint32_t r = 1; r <= 2000; ++r) entries.emplace_back(key_of(r, 40), r);
    NtxOptions opts;
    opts.cache_pages = cache;
    auto file = fx.build(entries, 40, false, 1024, opts);
    ASSERT_EQ(header_of(fx.path).height, 3u);
    NtxCursor c(*file);
    ASSERT_TRUE(c.first());
    // Zig-zag: forward 150, back 75, ... so that moves cross leaves in both directions.
    uint32_t at = 1;
    for (int round = 0; round < 30; ++round) {
      for (int i = 0; i < 150 && at < 2000; ++i, ++at) ASSERT_TRUE(c.next());
      ASSERT_EQ(c.recno(), at);
      for (int i = 0; i < 75; ++i, --at) ASSERT_TRUE(c.prev());
      ASSERT_EQ(c.recno(), at);
    }
    ASSERT_TRUE(c.last());
    EXPECT_FALSE(c.next());  // stays on the last
    EXPECT_EQ(c.recno(), 2000u);
    ASSERT_TRUE(c.first());
    EXPECT_FALSE(c.prev());  // stays on the first
    EXPECT_EQ(c.recno(), 1u);
  }
}

TEST(NtxTree, UniqueKeepsTheFirstRecordOfEachKey) {
  NtxFixture fx;
  auto file = fx.build({{"B", 4}, {"A", 3}, {"B", 2}, {"A", 5}, {"C", 1}}, 1, true);
  EXPECT_EQ(scan(*file), (std::vector<Entry>{{"A", 3}, {"B", 2}, {"C", 1}}));
  EXPECT_TRUE(file->unique());
  EXPECT_FALSE(file->insert("B", 1));  // key there already: stays out
  EXPECT_TRUE(file->insert("D", 6));
  EXPECT_TRUE(file->remove("B", 2));
  EXPECT_TRUE(file->insert("B", 4));
  EXPECT_EQ(scan(*file), (std::vector<Entry>{{"A", 3}, {"B", 4}, {"C", 1}, {"D", 6}}));
  // Record 3 takes the key of record 1: it leaves the index, record 1 stays.
  EXPECT_FALSE(file->replace("A", "C", 3));
  EXPECT_TRUE(file->replace("D", "E", 6));
  EXPECT_EQ(scan(*file), (std::vector<Entry>{{"B", 4}, {"C", 1}, {"E", 6}}));
}

TEST(NtxTree, ZeroLengthKeyIsRefusedAtBuild) {
  NtxFixture fx;
  EXPECT_EQ(kind_of([&] { fx.build({}, 0); }), ErrorKind::ZeroLengthKey);
  EXPECT_TRUE(kova::test::TempDir::read(fx.path).empty());  // nothing written
}

TEST(NtxTree, KeyTextSitsAtByte22AndCanBeCutBack) {
  NtxFixture fx;
  NtxBuildSpec spec;
  spec.key = {NtxKeyType::Char, 10, 0};
  spec.key_text = "NAME+FCINDEX()";
  NtxEntries input(10);
  input.add("SMITH", 1);
  // The visual builder's way: ten zero bytes written just past the plain key.
  auto cut_back = [&] {
    auto raw = io::make_posix_io();
    io::Handle h;
    ASSERT_TRUE(raw->open(fx.path, io::kRead | io::kWrite, h).ok());
    const char zeros[10] = {};
    ASSERT_TRUE(raw->write_at(h, zeros, 10, 22 + 4).ok());
    raw->close(h);
  };
  for (bool shared : {true, false}) {
    NtxOptions opts;
    opts.shared = shared;
    auto file = NtxFile::build(*fx.io, fx.path, spec, input, opts);
    std::string bytes = kova::test::TempDir::read(fx.path);
    EXPECT_EQ(bytes.substr(22, 15), std::string("NAME+FCINDEX()\0", 15));
    cut_back();
    ASSERT_TRUE(file->insert("JONES", 2));
    EXPECT_EQ(NtxFile::open(*fx.io, fx.path)->key_text(), "NAME");  // a later change keeps the cut
    EXPECT_EQ(file->key_text(), "NAME");                            // and the open handle sees it
  }
  auto again = NtxFile::open(*fx.io, fx.path);
  EXPECT_EQ(again->key_text(), "NAME");
  EXPECT_EQ(again->check(), "");

  again->set_key_text("UPPER(NAME)");
  EXPECT_EQ(NtxFile::open(*fx.io, fx.path)->key_text(), "UPPER(NAME)");
  EXPECT_EQ(kind_of([&] { again->set_key_text(std::string(257, 'X')); }), ErrorKind::ExpressionError);
  EXPECT_EQ(again->key_text(), "UPPER(NAME)");
}

TEST(NtxTree, GoToFindsAnEntryOrTheOneAfterIt) {
  NtxFixture fx;
  auto file = fx.build({{"A", 1}, {"A", 3}, {"B", 2}}, 1);
  NtxCursor c(*file);
  EXPECT_TRUE(c.go_to("A", 3));
  EXPECT_EQ(c.recno(), 3u);
  EXPECT_FALSE(c.go_to("A", 2));
  EXPECT_EQ(c.recno(), 3u);
  EXPECT_FALSE(c.go_to("B", 9));
  EXPECT_FALSE(c.valid());
}

TEST(NtxTree, CursorFollowsChangesMadeBesideIt) {
  NtxFixture fx;
  std::vector<Entry> entries;
  for (uint32_t r = 1; r <= 300; ++r) entries.emplace_back(key_of(r, 4), r);
  auto file = fx.build(entries, 4, false, 1024);
  NtxCursor c(*file);
  ASSERT_TRUE(c.go_to(key_of(100, 4), 100));
  ASSERT_TRUE(file->remove(key_of(100, 4), 100));  // the cursor's own entry goes
  ASSERT_TRUE(c.next());
  EXPECT_EQ(c.recno(), 101u);
  ASSERT_TRUE(file->remove(key_of(101, 4), 101));
  ASSERT_TRUE(c.prev());
  EXPECT_EQ(c.recno(), 99u);
  ASSERT_TRUE(file->remove(key_of(300, 4), 300));
  ASSERT_TRUE(c.last());
  ASSERT_TRUE(file->remove(key_of(299, 4), 299));
  EXPECT_FALSE(c.next());  // gone and nothing after it
  ASSERT_TRUE(c.prev());
  EXPECT_EQ(c.recno(), 298u);
}

// Random inserts and removes against a std::set of (key, recno), with a small page so
// that splits, merges of emptied pages and root changes happen often.
TEST(NtxTree, RandomChangesMatchAModel) {
  NtxFixture fx;
  constexpr int kLen = 40;  // about 20 entries a page
  std::mt19937 rng(20240611);
  std::set<Entry> model;
  std::vector<Entry> initial;
  for (uint32_t r = 1; r <= 400; ++r) initial.emplace_back(key_of(rng() % 150, kLen), r);
  auto file = fx.build(initial, kLen, false, 1024);
  model.insert(initial.begin(), initial.end());
  uint32_t next_recno = 401;
  uint32_t tallest = 0;
  for (int step = 0; step < 12000; ++step) {
    // Phases that grow and shrink the tree, down to empty once.
    const int phase = (step / 2000) % 3;
    const bool add = phase == 0 ? rng() % 4 != 0 : (phase == 1 ? rng() % 4 == 0 : rng() % 2 == 0);
    if (step % 7 == 0 && !model.empty()) {
      // A record's key changes: one change moves its entry.
      auto it = model.begin();
      std::advance(it, rng() % model.size());
      Entry from = *it, to{key_of(rng() % 150, kLen), it->second};
      bool moved = false;
      if (from.first != to.first) {
        model.erase(from);
        moved = model.insert(to).second;
      }
      ASSERT_EQ(file->replace(from.first, to.first, from.second), moved) << "step " << step;
    } else if (add || model.empty()) {
      Entry e{key_of(rng() % 150, kLen), rng() % 3 == 0 ? 1 + rng() % next_recno : next_recno++};
      ASSERT_EQ(file->insert(e.first, e.second), model.insert(e).second) << "step " << step;
    } else {
      auto it = model.begin();
      std::advance(it, rng() % model.size());
      Entry e = rng() % 10 == 0 ? Entry{it->first, it->second + 100000} : *it;  // now and then a miss
      ASSERT_EQ(file->remove(e.first, e.second), model.erase(e) == 1) << "step " << step;
    }
    if (step % 1000 == 999) {
      ASSERT_EQ(scan(*file), std::vector<Entry>(model.begin(), model.end())) << "step " << step;
      ASSERT_EQ(file->check(), "") << "step " << step;
      ASSERT_EQ(file->entry_count(), model.size());
      tallest = std::max(tallest, header_of(fx.path).height);
    }
  }
  EXPECT_GE(tallest, 3u);  // the root split and was lowered again on the way
  // Emptied: everything goes, then the freed pages serve the next growth.
  for (const Entry& e : std::vector<Entry>(model.begin(), model.end())) ASSERT_TRUE(file->remove(e.first, e.second));
  EXPECT_EQ(file->check(), "");
  EXPECT_TRUE(scan(*file).empty());
  const uint32_t pages_when_empty = header_of(fx.path).page_count;
  for (uint32_t r = 1; r <= 1000; ++r) ASSERT_TRUE(file->insert(key_of(r, kLen), r));
  EXPECT_EQ(header_of(fx.path).page_count, pages_when_empty);  // no growth: free pages reused
  EXPECT_EQ(file->check(), "");
}

}  // namespace
}  // namespace kova::table::test
