// kovagen: writes the benchmark data (LOGHEAD.DBF, .CSV and .TXT) from a seed, and
// checks that its bulk writer lays down the bytes the table engine itself writes.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "bench/loghead_gen.h"

namespace {

// Returns the exit status for bad arguments, 2, which keeps them apart from the 1 of a failed run
// or differing files.
int usage() {
  std::fprintf(stderr,
               "usage: kovagen OUT_DIR [--records N] [--seed S]\n"
               "       kovagen --verify N   (bulk bytes against the engine's own appends)\n");
  return 2;
}

// Binary mode keeps the bytes as stored, which the comparison in verify depends on. A file that
// can't be opened gives an empty string, not an exception.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Both ways of writing N records into two folders; the files must be equal.
int verify(uint32_t records) {
  namespace fs = std::filesystem;
  // The process id keeps runs at the same time out of each other's folders.
  const fs::path base = fs::temp_directory_path() / ("kovagen_verify_" + std::to_string(::getpid()));
  fs::create_directories(base / "bulk");
  fs::create_directories(base / "engine");
  // Both writers need the same record count and seed, or the files would differ for that reason
  // alone.
  kova::bench::generate_loghead((base / "bulk").string(), records, 7);
  kova::bench::write_through_engine((base / "engine").string(), records, 7);
  const std::string a = slurp((base / "bulk" / "LOGHEAD.DBF").string());
  const std::string b = slurp((base / "engine" / "LOGHEAD.DBF").string());
  // Both files are in memory by now, so the folders can go whichever way the comparison ends.
  fs::remove_all(base);
  if (a == b) {
    std::printf("kovagen: %u records, %zu bytes, identical to the engine's own writing\n", records, a.size());
    return 0;
  }
  // Stops at the first differing byte, counted from 0, or at the shorter length when one file is
  // the start of the other: sizes 100 and 120 with equal beginnings report byte 100.
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  std::fprintf(stderr, "kovagen: files differ (sizes %zu and %zu) first at byte %zu\n", a.size(), b.size(), at);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  try {
    // Tested before the first argument is taken as the output folder.
    if (std::strcmp(argv[1], "--verify") == 0)
      return argc == 3 ? verify(static_cast<uint32_t>(std::atol(argv[2]))) : usage();
    std::string dir = argv[1];
    uint32_t records = 1'000'000;
    uint64_t seed = 1;
    for (int i = 2; i < argc; ++i) {
      std::string a = argv[i];
      // An option given last, without its value, fails this test and ends in usage. Otherwise ++i
      // consumes the value, so the loop goes on with the next option.
      if (a == "--records" && i + 1 < argc) {
        records = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
      } else if (a == "--seed" && i + 1 < argc) {
        seed = std::strtoull(argv[++i], nullptr, 10);
      } else {
        return usage();
      }
    }
    std::filesystem::create_directories(dir);
    auto t0 = std::chrono::steady_clock::now();
    auto r = kova::bench::generate_loghead(dir, records, seed);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("kovagen: %u records in %s (%.1f MB table) in %.2f s\n", r.records, dir.c_str(),
                static_cast<double>(r.dbf_bytes) / 1e6, s);
    return 0;
  } catch (const std::exception& e) {
    // Exceptions from either mode end here, with exit status 1.
    std::fprintf(stderr, "kovagen: %s\n", e.what());
  }
  return 1;
}
