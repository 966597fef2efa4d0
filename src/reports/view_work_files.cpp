// Work-file names from the station's process, the clock and the attempt, made unique
// by exclusive creation rather than by the time of day alone.
#include "reports/view_work_files.h"

#include <unistd.h>

#include <cstdint>

#include "services/runtime/runtime.h"

namespace kova::reports {

namespace {

constexpr int kAttempts = 256;
constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string id_for(uint64_t seed) {
  // splitmix64: neighbouring seeds give unrelated ids.
  uint64_t z = seed + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  std::string id;
  for (int i = 0; i < 4; ++i, z /= 36) id += kDigits[z % 36];
  return id;
}

std::string name(std::string_view prefix, const std::string& id) { return std::string(prefix) + id + ".$$$"; }

// Creates the file only when no file of that name exists; false otherwise.
bool create_new(Runtime& rt, const std::string& dos_name) {
  files::HostName host;
  if (!rt.names.resolve(dos_name, host).ok() || host.found) return false;
  io::Handle h = io::kNoHandle;
  if (!rt.os.fs.open(host.path, io::kWrite | io::kExclusiveNew, h).ok()) return false;
  rt.os.fs.close(h);
  return true;
}

void erase(Runtime& rt, const std::string& dos_name) { (void)rt.files.erase(dos_name); }

}  // namespace

bool claim_view_work_files(Runtime& rt, ViewWorkFiles& out) {
  const LocalTime t = rt.os.clock.now();
  const uint64_t base = (static_cast<uint64_t>(::getpid()) << 32) ^ static_cast<uint64_t>(rt.os.clock.ticks_ms()) ^
                        static_cast<uint64_t>(t.minute * 60 + t.second) << 20;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string id = id_for(base + static_cast<uint64_t>(attempt));
    const std::string probe1 = name("VF1", id), probe2 = name("VF2", id);
    const std::string structure = name("VDB1", id), lines = name("VDB2", id);
    if (rt.files.file(structure) || rt.files.file(lines)) continue;
    if (!create_new(rt, probe1)) {
      if (rt.files.file(probe1)) continue;  // another viewer's
      return false;
    }
    if (!create_new(rt, probe2)) {
      const bool taken = rt.files.file(probe2);
      erase(rt, probe1);
      if (taken) continue;
      return false;
    }
    // The probes hold the id while the tables are reserved under it.
    const bool have_structure = create_new(rt, structure);
    const bool have_lines = have_structure && create_new(rt, lines);
    erase(rt, probe1);
    erase(rt, probe2);
    if (!have_lines) {
      // Only what was created here is erased.
      if (have_structure) erase(rt, structure);
      continue;
    }
    out = {id, structure, lines};
    return true;
  }
  return false;
}

void release_view_work_files(Runtime& rt, const ViewWorkFiles& files) {
  erase(rt, files.structure);
  erase(rt, files.lines);
}

}  // namespace kova::reports
