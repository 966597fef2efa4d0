// The file functions of the language on DOS names: FILE, ADIR, ERASE, RENAME,
// MEMOREAD, MEMOWRIT and the DOS date of a file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/files/dos_names.h"
#include "services/files/io.h"
#include "services/value/value.h"

namespace kova::files {

// One file found by a directory search, as DOS lists it.
struct DirMatch {
  std::string name;  // upper case, without the directory
  uint64_t size = 0;
  DayNumber date = kEmptyDate;  // the local date of the last change
  std::string time;             // "HH:MM:SS"
  std::string host_path;
};

class DosFiles {
 public:
  DosFiles(io::FileIO& fs, const DosNames& names) : fs_(fs), names_(names) {}

  // FILE(): true when a file (not a directory) matches the name or mask.
  bool file(std::string_view mask) const;
  // ADIR(): the files matching a mask, sorted by name. Directories are not listed.
  std::vector<DirMatch> adir(std::string_view mask) const;
  std::optional<DirMatch> first_match(std::string_view mask) const;
  // The DOS date of the first matching file; the empty date when none matches.
  DayNumber file_date(std::string_view mask) const;

  // ERASE: removes one file (no masks).
  io::Status erase(std::string_view name) const;
  // RENAME ... TO: refuses with EEXIST when the new name exists, as DOS did.
  io::Status rename(std::string_view from, std::string_view to) const;

  // MEMOREAD: the whole file, "" when it is missing or unreadable.
  std::string memoread(std::string_view name) const;
  // MEMOWRIT: replaces the file through a synced temporary; true on success.
  bool memowrit(std::string_view name, std::string_view text) const;

 private:
  io::FileIO& fs_;
  const DosNames& names_;
};

// The local calendar day and "HH:MM:SS" of a host time stamp.
DayNumber day_of_mtime(int64_t mtime);
std::string time_of_mtime(int64_t mtime);

}  // namespace kova::files
