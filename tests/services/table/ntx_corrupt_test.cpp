// Damaged index files: flipped bytes in the header and in pages, pointers past the end,
// cycles, keys out of order, bad counts and a cut file all give "index file
// corrupted", never a crash or a read outside a buffer.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>

#include "ntx_support.h"
#include "services/table/ntx_format.h"
#include "services/value/error.h"

namespace kova::table::test {
namespace {

constexpr uint32_t kPage = 1024;

std::string read_file(const std::string& path) { return kova::test::TempDir::read(path); }

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Changes one page with `edit` and seals it again, so that only the structural checks
// can notice the damage.
void patch_page(const std::string& path, int key_len, uint32_t no, const std::function<void(ntx::PageRef&)>& edit) {
  std::string bytes = read_file(path);
  ntx::PageRef page(reinterpret_cast<uint8_t*>(bytes.data()) + size_t{no} * kPage, key_len);
  edit(page);
  page.seal(kPage);
  write_file(path, bytes);
}

// Runs every operation of the index; true when one of them reported a corrupted file.
bool reports_corruption(NtxFixture& fx) {
  try {
    auto file = NtxFile::open(*fx.io, fx.path);
    NtxCursor c(*file);
    for (bool ok = c.first(); ok; ok = c.next()) {
    }
    for (bool ok = c.last(); ok; ok = c.prev()) {
    }
    for (uint32_t n = 0; n < 2000; n += 97) c.seek(key_of(n, 8));
    file->insert(key_of(5, 8), 99999);
    file->remove(key_of(7, 8), 7);
    return !file->check().empty();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::IndexCorrupted);
    return e.kind() == ErrorKind::IndexCorrupted;
  }
}

struct Damaged : ::testing::Test {
  NtxFixture fx;
  ntx::Header hdr;
  void SetUp() override {
    std::vector<Entry> entries;
    for (uint32_t r = 1; r <= 2000; ++r) entries.emplace_back(key_of(r, 8), r);
    fx.build(entries, 8, false, kPage);
    hdr = header_of(fx.path);
    ASSERT_GE(hdr.height, 2u);
  }
};

TEST_F(Damaged, FlippedHeaderBytes) {
  const std::string good = read_file(fx.path);
  // Every fixed field of the header (the key text is left to the visual builder).
  for (size_t off : {0, 3, 4, 6, 7, 8, 15, 16, 20, 21, 288, 290, 292, 296, 300, 304, 312, 320}) {
    std::string bad = good;
    bad[off] = static_cast<char>(bad[off] ^ 0x10);
    write_file(fx.path, bad);
    EXPECT_TRUE(reports_corruption(fx)) << "offset " << off;
  }
  write_file(fx.path, good.substr(0, 200));  // cut inside the header
  EXPECT_TRUE(reports_corruption(fx));
  write_file(fx.path, good.substr(0, good.size() / 2));  // pages missing
  EXPECT_TRUE(reports_corruption(fx));
}

TEST_F(Damaged, FlippedPageBytes) {
  const std::string good = read_file(fx.path);
  for (uint32_t no : {1u, hdr.page_count / 2, hdr.root}) {
    for (size_t off : {0, 4, 6, 12, 30, 500, 1023}) {
      std::string bad = good;
      bad[size_t{no} * kPage + off] ^= 0x01;
      write_file(fx.path, bad);
      EXPECT_TRUE(reports_corruption(fx)) << "page " << no << " offset " << off;
    }
  }
}

TEST_F(Damaged, ResealedStructuralFaults) {
  const std::string good = read_file(fx.path);
  const uint32_t leaf = 1;
  struct Fault {
    const char* what;
    std::function<void(ntx::PageRef&)> edit;
    uint32_t page;
  };
  const Fault faults[] = {
      {"child past the end of the file", [&](ntx::PageRef& p) { p.set_child(1, hdr.page_count + 5); }, hdr.root},
      {"child is the root itself (a cycle)", [&](ntx::PageRef& p) { p.set_child(1, hdr.root); }, hdr.root},
      {"two children swapped", [&](ntx::PageRef& p) {
         uint32_t a = p.child(0);
         p.set_child(0, p.child(1));
         p.set_child(1, a);
       }, hdr.root},
      {"count beyond the page", [](ntx::PageRef& p) { p.set_count(60000); }, leaf},
      {"keys out of order in a leaf", [](ntx::PageRef& p) { std::memcpy(p.entry(0), "ZZZZZZZZ", 8); }, leaf},
      {"unknown page type", [](ntx::PageRef& p) { p.entry(0)[-20] = 9; }, leaf},
      {"leaf claims a level", [](ntx::PageRef& p) { ntx::put16(p.entry(0) - 16, 3); }, leaf},
      {"emptied leaf", [](ntx::PageRef& p) { p.set_count(0); }, leaf},
  };
  for (const Fault& f : faults) {
    write_file(fx.path, good);
    patch_page(fx.path, 8, f.page, f.edit);
    EXPECT_TRUE(reports_corruption(fx)) << f.what;
  }
}

// A header that names the journal of an unfinished change which is missing or damaged:
// the change cannot be undone, and the file says so rather than guess.
TEST_F(Damaged, HeaderNamingABadJournal) {
  const std::string good = read_file(fx.path);
  for (int variant = 0; variant < 3; ++variant) {
    std::string bad = good;
    if (variant == 1) bad += std::string(kPage, '\0');  // a page of zeros
    if (variant == 2) {  // a journal page that lists a page past the end
      std::string page(2 * kPage, '\0');
      ntx::PageRef list(reinterpret_cast<uint8_t*>(page.data()), 8);
      list.init(ntx::PageType::Journal, 0, hdr.page_count);
      list.set_count(1);
      ntx::put32(reinterpret_cast<uint8_t*>(page.data()) + ntx::kPageHeaderBytes, hdr.page_count + 9);
      list.seal(kPage);
      bad += page;
    }
    auto* b = reinterpret_cast<uint8_t*>(bad.data());
    ntx::put32(b + ntx::kOffJournal, hdr.page_count);
    ntx::seal_header(b);
    write_file(fx.path, bad);
    EXPECT_TRUE(reports_corruption(fx)) << "variant " << variant;
  }
}

TEST_F(Damaged, CheckNamesTheFault) {
  patch_page(fx.path, 8, hdr.root, [&](ntx::PageRef& p) { p.set_child(1, p.child(0)); });
  auto file = NtxFile::open(*fx.io, fx.path);
  EXPECT_NE(file->check().find("twice"), std::string::npos) << file->check();
}

TEST_F(Damaged, FreeListLoop) {
  {
    auto file = NtxFile::open(*fx.io, fx.path);
    for (uint32_t r = 1; r <= 300; ++r) ASSERT_TRUE(file->remove(key_of(r, 8), r));
  }
  ntx::Header h = header_of(fx.path);
  ASSERT_GE(h.free_count, 2u);
  patch_page(fx.path, 8, h.free_head, [&](ntx::PageRef& p) { p.set_next_free(h.free_head); });
  auto file = NtxFile::open(*fx.io, fx.path);
  EXPECT_NE(file->check().find("free list"), std::string::npos) << file->check();
  // Inserts that need new pages reach the loop and stop there.
  ErrorKind kind = ErrorKind::MultipleErrors;
  try {
    for (uint32_t r = 1; r <= 300; ++r) file->insert(key_of(r, 8), r);
  } catch (const RuntimeError& e) {
    kind = e.kind();
  }
  EXPECT_EQ(kind, ErrorKind::IndexCorrupted);
}

// Random damage of random bytes: any outcome but a crash (the sanitizer build watches
// the reads) or an error of another kind.
TEST_F(Damaged, RandomDamageNeverCrashes) {
  const std::string good = read_file(fx.path);
  std::mt19937 rng(99);
  int noticed = 0;
  for (int round = 0; round < 150; ++round) {
    std::string bad = good;
    const int flips = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < flips; ++i) bad[rng() % bad.size()] = static_cast<char>(rng());
    write_file(fx.path, bad);
    noticed += reports_corruption(fx);
  }
  EXPECT_GT(noticed, 100);  // bytes outside the key text and unused tails are noticed
}

}  // namespace
}  // namespace kova::table::test
