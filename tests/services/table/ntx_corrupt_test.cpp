// Damaged index files: flipped bytes in the header and in pages, pointers past the end,
// cycles, keys out of order, bad counts and a cut file all give "index file
// corrupted", never a crash or a read outside a buffer.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>

#include "ntx_fixture.h"
#include "services/table/internal/ntx_format.h"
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
    for (bool ok = c.first(); ok; ok = c.next()) {}
    for (bool ok = c.last(); ok; ok = c.prev()) {}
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
    std::string named;  // the start of what the check says
  };
  const std::string root_no = std::to_string(hdr.root);
  const Fault faults[] = {
      {"child past the end of the file", [&](ntx::PageRef& p) { p.set_child(1, hdr.page_count + 5); }, hdr.root,
       "child page outside the file"},
      {"child is the root itself (a cycle)", [&](ntx::PageRef& p) { p.set_child(1, hdr.root); }, hdr.root,
       "page " + root_no + " is reached twice (a cycle)"},
      {"two children swapped",
       [&](ntx::PageRef& p) {
         uint32_t a = p.child(0);
         p.set_child(0, p.child(1));
         p.set_child(1, a);
       },
       hdr.root, "keys out of order along the tree"},
      {"count beyond the page", [](ntx::PageRef& p) { p.set_count(60000); }, leaf, "bad leaf page"},
      {"keys out of order in a leaf", [](ntx::PageRef& p) { std::memcpy(p.entry(0), "ZZZZZZZZ", 8); }, leaf,
       "keys out of order in a page"},
      {"separators out of order in an inner page", [](ntx::PageRef& p) { std::memcpy(p.entry(2), "ZZZZZZZZ", 8); },
       hdr.root, "keys out of order in a page"},
      {"unknown page type", [](ntx::PageRef& p) { p.entry(0)[-20] = 9; }, leaf, "unknown page type"},
      {"leaf claims a level", [](ntx::PageRef& p) { ntx::put16(p.entry(0) - 16, 3); }, leaf, "bad leaf page"},
      {"emptied leaf", [](ntx::PageRef& p) { p.set_count(0); }, leaf, "page 1 is empty"},
      {"page holds another page's number", [](ntx::PageRef& p) { ntx::put32(p.entry(0) - 12, 2); }, leaf,
       "page holds another page's number"},
      {"inner count beyond the page", [](ntx::PageRef& p) { p.set_count(60000); }, hdr.root, "bad inner page"},
      {"inner page at the leaves' level", [](ntx::PageRef& p) { ntx::put16(p.entry(0) - 16, 0); }, hdr.root,
       "bad inner page"},
  };
  for (const Fault& f : faults) {
    write_file(fx.path, good);
    patch_page(fx.path, 8, f.page, f.edit);
    EXPECT_TRUE(reports_corruption(fx)) << f.what;
    write_file(fx.path, good);
    patch_page(fx.path, 8, f.page, f.edit);
    const std::string said = NtxFile::open(*fx.io, fx.path)->check();
    EXPECT_EQ(said.rfind(f.named, 0), 0u) << f.what << ": " << said;
  }
}

// Two children of the root swapped: a single search into either one meets keys
// outside the bounds its parent sets (below the lower one, or at the upper one).
TEST_F(Damaged, EachSearchChecksTheBoundsItsParentSets) {
  std::string bytes = read_file(fx.path);
  ntx::PageRef root(reinterpret_cast<uint8_t*>(bytes.data()) + size_t{hdr.root} * kPage, 8);
  const uint32_t second_of_child1 = ntx::get32(root.entry(1) + 8) + 1;
  patch_page(fx.path, 8, hdr.root, [](ntx::PageRef& p) {
    uint32_t a = p.child(0);
    p.set_child(0, p.child(1));
    p.set_child(1, a);
  });
  for (uint32_t r : {1u, second_of_child1}) {
    auto file = NtxFile::open(*fx.io, fx.path);
    NtxCursor c(*file);
    try {
      c.seek(key_of(r, 8));
      ADD_FAILURE() << "a search for " << r << " went by swapped children";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::IndexCorrupted) << r;
    }
  }
}

// Header fields that lie under a valid checksum (a writer's fault, not the disk's):
// each is named by the header check, and the file as a whole reports corruption.
TEST_F(Damaged, ResealedHeaderFields) {
  const std::string good = read_file(fx.path);
  auto at16 = [](size_t off, uint16_t v) { return [=](uint8_t* b) { ntx::put16(b + off, v); }; };
  auto at32 = [](size_t off, uint32_t v) { return [=](uint8_t* b) { ntx::put32(b + off, v); }; };
  struct Fault {
    const char* what;
    std::function<void(uint8_t*)> edit;
    const char* why;
  };
  const Fault faults[] = {
      {"signature", [](uint8_t* b) { b[0] = 'X'; }, "no index signature"},
      {"version", at16(4, 3), "unknown index version"},
      {"page size below the least", at16(6, 512), "bad page size"},
      {"page size not a power of two", at16(6, 3072), "bad page size"},
      {"key type", [](uint8_t* b) { b[20] = 'X'; }, "bad key type"},
      {"unique flag", [](uint8_t* b) { b[21] = 2; }, "bad unique flag"},
      {"key text without its end",
       [](uint8_t* b) { std::memset(b + ntx::kOffKeyText, 'A', ntx::kOffAfterText - ntx::kOffKeyText); },
       "key expression not terminated"},
      {"key length 0", at16(288, 0), "bad key length"},
      {"key length past the longest key", at16(288, kNtxMaxKeyLength + 1), "bad key length"},
      {"key decimals", [](uint8_t* b) { b[290] = 31; }, "bad key decimals"},
      {"key too long for the page", at16(288, kNtxMaxKeyLength), "page too small for the key"},
      {"height 0", at32(292, 0), "bad tree height"},
      {"height past the deepest", at32(292, ntx::kMaxHeight + 1), "bad tree height"},
      {"page count 1", at32(296, 1), "bad page count"},
      {"root 0", at32(16, 0), "root page outside the file"},
      {"root past the pages", [&](uint8_t* b) { ntx::put32(b + 16, hdr.page_count); }, "root page outside the file"},
      {"free head past the pages",
       [&](uint8_t* b) {
         ntx::put32(b + 300, hdr.page_count);
         ntx::put32(b + 304, 1);
       },
       "bad free list"},
      {"free count without a head", at32(304, 1), "bad free list"},
      {"free head without a count", at32(300, 1), "bad free list"},
      {"free count of every page",
       [&](uint8_t* b) {
         ntx::put32(b + 300, 1);
         ntx::put32(b + 304, hdr.page_count);
       },
       "bad free list"},
      {"journal inside the pages", at32(ntx::kOffJournal, 1), "journal inside the pages in use"},
  };
  for (const Fault& f : faults) {
    std::string bad = good;
    auto* b = reinterpret_cast<uint8_t*>(bad.data());
    f.edit(b);
    ntx::seal_header(b);
    std::string why;
    EXPECT_FALSE(ntx::decode_header(b, bad.size(), why)) << f.what;
    EXPECT_EQ(why, f.why) << f.what;
    write_file(fx.path, bad);
    EXPECT_TRUE(reports_corruption(fx)) << f.what;
  }
  std::string why;
  EXPECT_FALSE(ntx::decode_header(reinterpret_cast<const uint8_t*>(good.data()), 200, why));
  EXPECT_EQ(why, "the header is cut short");
  std::string unsealed = good;
  unsealed[ntx::kOffCounter] ^= 1;
  EXPECT_FALSE(ntx::decode_header(reinterpret_cast<const uint8_t*>(unsealed.data()), unsealed.size(), why));
  EXPECT_EQ(why, "header checksum mismatch");
  // An entry count that lies under its checksum opens, and the check names it.
  std::string miscounted = good;
  ntx::put64(reinterpret_cast<uint8_t*>(miscounted.data()) + 312, hdr.entries - 1);
  ntx::seal_header(reinterpret_cast<uint8_t*>(miscounted.data()));
  write_file(fx.path, miscounted);
  EXPECT_EQ(NtxFile::open(*fx.io, fx.path)->check(), "the header counts 1999 entries, the tree holds 2000");
  // Pages missing at the end are noticed at open, before any search reaches them.
  write_file(fx.path, good.substr(0, good.size() - kPage));
  EXPECT_THROW(NtxFile::open(*fx.io, fx.path), RuntimeError);
}

// A header that names the journal of an unfinished change which is missing or damaged:
// the change cannot be undone, and the file says so rather than guess.
TEST_F(Damaged, HeaderNamingABadJournal) {
  const std::string good = read_file(fx.path);
  for (int variant = 0; variant < 3; ++variant) {
    std::string bad = good;
    if (variant == 1) bad += std::string(kPage, '\0');  // a page of zeros
    if (variant == 2) {                                 // a journal page that lists a page past the end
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

// A header that lies about the free pages under a valid checksum: the check names it.
TEST_F(Damaged, CheckNamesFreePagesTheHeaderMiscounts) {
  {
    auto file = NtxFile::open(*fx.io, fx.path);
    for (uint32_t r = 1; r <= 300; ++r) ASSERT_TRUE(file->remove(key_of(r, 8), r));
  }
  const std::string good = read_file(fx.path);
  const ntx::Header h = header_of(fx.path);
  ASSERT_GE(h.free_count, 2u);
  const std::pair<uint32_t, const char*> cases[] = {
      {h.free_count + 1, "the free list is not as long as the header says"},
      {0, "is neither in the tree nor free"},  // the free pages belong to nothing
  };
  for (const auto& [count, said] : cases) {
    std::string bad = good;
    auto* b = reinterpret_cast<uint8_t*>(bad.data());
    ntx::put32(b + 304, count);
    if (count == 0) ntx::put32(b + 300, 0);
    ntx::seal_header(b);
    write_file(fx.path, bad);
    const std::string fault = NtxFile::open(*fx.io, fx.path)->check();
    EXPECT_NE(fault.find(said), std::string::npos) << fault;
  }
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
