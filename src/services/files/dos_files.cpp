// The language's file functions.
#include "services/files/dos_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "services/files/dos_mask.h"
#include "services/files/file_bytes.h"
#include "services/value/date.h"

namespace kova::files {

// Implements the file functions over a name resolver and a file system. The resolver turns a DOS
// name or mask into a host path; the file system then lists, checks, reads or changes it. adir
// collects every match, first_match narrows that to one, and file and file_date are built on
// first_match. Lookups answer failure with an empty result, whereas erase and rename return a
// status holding an errno value. Times are shown in the host's local zone.
DayNumber day_of_mtime(int64_t mtime) {
  std::time_t t = static_cast<std::time_t>(mtime);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return kEmptyDate;
  return date::from_ymd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::string time_of_mtime(int64_t mtime) {
  std::time_t t = static_cast<std::time_t>(mtime);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return "00:00:00";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::vector<DirMatch> DosFiles::adir(std::string_view dos_mask) const {
  std::vector<DirMatch> out;
  std::string dir, mask;
  if (!names_.resolve_mask(dos_mask, dir, mask).ok()) return out;
  std::vector<io::DirEntry> entries;
  if (!fs_.list(dir, entries).ok()) return out;
  for (const auto& e : entries) {
    if (e.info.is_dir || !dos_mask_match(mask, e.name)) continue;
    DirMatch m;
    // The upper-case name is for display and sorting; host_path keeps the real spelling, which a
    // case-sensitive host needs to open the file.
    m.name = dos_upper(e.name);
    m.size = e.info.size;
    m.date = day_of_mtime(e.info.mtime);
    m.time = time_of_mtime(e.info.mtime);
    // The root already ends in a slash, so it is dropped first to give "/name" and not "//name".
    m.host_path = (dir == "/" ? "" : dir) + "/" + e.name;
    out.push_back(std::move(m));
  }
  std::sort(out.begin(), out.end(), [](const DirMatch& a, const DirMatch& b) {
    // Host files that differ only in case share a DOS name. Comparing their paths settles the
    // order, so first_match gives the same file whatever order the directory was listed in.
    return a.name != b.name ? a.name < b.name : a.host_path < b.host_path;
  });
  return out;
}

std::optional<DirMatch> DosFiles::first_match(std::string_view mask) const {
  if (!has_wildcards(mask)) {
    // A plain name goes through the case-blind lookup of its every directory.
    HostName host;
    io::FileInfo info;
    // Resolving can succeed for a file that does not exist, so found has to be tested as well.
    if (!names_.resolve(mask, host).ok() || !host.found) return std::nullopt;
    if (!fs_.stat(host.path, info).ok() || info.is_dir) return std::nullopt;
    DirMatch m;
    size_t slash = host.path.find_last_of('/');
    m.name = dos_upper(host.path.substr(slash + 1));
    m.size = info.size;
    m.date = day_of_mtime(info.mtime);
    m.time = time_of_mtime(info.mtime);
    m.host_path = host.path;
    return m;
  }
  auto all = adir(mask);
  if (all.empty()) return std::nullopt;
  // With wildcards this is the first name in sorted order, not the first in the directory.
  return all.front();
}

bool DosFiles::file(std::string_view mask) const { return first_match(mask).has_value(); }

DayNumber DosFiles::file_date(std::string_view mask) const {
  auto m = first_match(mask);
  return m ? m->date : kEmptyDate;
}

io::Status DosFiles::erase(std::string_view name) const {
  HostName host;
  if (io::Status st = names_.resolve(name, host); !st.ok()) return st;
  // Keeps a missing file apart from a missing directory; dos_error_code turns these into file not
  // found and path not found.
  if (!host.found) return io::Status{host.dir_found ? ENOENT : ENOTDIR};
  io::FileInfo info;
  // A failed stat is not reported here: remove runs anyway and returns its own error.
  if (fs_.stat(host.path, info).ok() && info.is_dir) return io::Status{EISDIR};
  return fs_.remove(host.path);
}

io::Status DosFiles::rename(std::string_view from, std::string_view to) const {
  HostName src, dst;
  if (io::Status st = names_.resolve(from, src); !st.ok()) return st;
  if (io::Status st = names_.resolve(to, dst); !st.ok()) return st;
  if (!src.found) return io::Status{src.dir_found ? ENOENT : ENOTDIR};
  // Checked first because a POSIX rename silently replaces an existing target.
  if (dst.found) return io::Status{EEXIST};
  if (!dst.dir_found) return io::Status{ENOTDIR};
  return fs_.rename(src.path, dst.path);
}

// A name that cannot be resolved or found gives an empty text, which looks the same as an empty
// file.
std::string DosFiles::memoread(std::string_view name) const {
  HostName host;
  std::string text;
  if (!names_.resolve(name, host).ok() || !host.found) return text;
  read_file(fs_, host.path, text);
  return text;
}

bool DosFiles::memowrit(std::string_view name, std::string_view text) const {
  HostName host;
  // Only the directory has to exist, unlike in memoread, so a new file can be created.
  if (!names_.resolve(name, host).ok() || !host.dir_found) return false;
  return atomic_write(fs_, host.path, text).ok();
}

}  // namespace kova::files
