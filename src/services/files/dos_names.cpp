// Translation of DOS names to host paths.
#include "services/files/dos_names.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "services/files/dos_mask.h"
#include "services/value/text.h"

namespace kova::files {
namespace {

bool is_sep(char c) { return c == '\\' || c == '/'; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Host directories are kept without a trailing slash, except the root itself.
std::string trim_dir(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string join(const std::string& dir, const std::string& part) {
  if (!dir.empty() && dir.back() == '/') return dir + part;
  return dir + "/" + part;
}

std::vector<std::string> split(std::string_view text) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_sep(text[i])) ++i;
    size_t j = i;
    while (j < text.size() && !is_sep(text[j])) ++j;
    if (j > i) parts.emplace_back(text.substr(i, j - i));
    i = j;
  }
  return parts;
}

// Returns the drive letter of "X:..." and removes the prefix, or 0 when none is given.
char take_drive(std::string_view& name) {
  if (name.size() >= 2 && is_letter(name[0]) && name[1] == ':') {
    char letter = text::upper(name[0]);
    name.remove_prefix(2);
    return letter;
  }
  return 0;
}

}  // namespace

std::optional<std::string> host_env(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

DosNames::DosNames(io::FileIO& fs, const EnvLookup& env, std::string current_dir)
    : fs_(fs), current_dir_(trim_dir(std::move(current_dir))) {
  if (auto drive = env("KOVA_DRIVE"); drive && !drive->empty() && is_letter((*drive)[0]))
    current_drive_ = text::upper((*drive)[0]);
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    auto root = env(std::string("KOVA_DRIVE_") + letter);
    if (root && !root->empty()) roots_[letter - 'A'] = trim_dir(*root);
  }
  if (!roots_[current_drive_ - 'A']) roots_[current_drive_ - 'A'] = "/";
}

std::optional<std::string> DosNames::drive_root(char letter) const {
  letter = text::upper(letter);
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  return roots_[letter - 'A'];
}

io::Status DosNames::start_of(std::string_view& name, Start& out) const {
  char letter = take_drive(name);
  if (!letter) letter = current_drive_;
  const auto& root = roots_[letter - 'A'];
  if (!root) return io::Status{ENODEV};
  out.parts.clear();
  out.floor = *root;
  if (!name.empty() && is_sep(name[0])) return {};
  if (letter != current_drive_) return {};  // other drives keep no current directory
  // A name relative to the current directory may climb up to the drive's root when the
  // directory lies inside it; otherwise it stays within the current directory.
  const std::string& cwd = current_dir_;
  const bool inside_root =
      *root == "/" || cwd == *root ||
      (cwd.size() > root->size() && cwd.compare(0, root->size(), *root) == 0 && cwd[root->size()] == '/');
  if (inside_root)
    out.parts = split(std::string_view(cwd).substr(*root == "/" ? 0 : root->size()));
  else
    out.floor = cwd;
  return {};
}

std::string DosNames::find_in(const std::string& dir, const std::string& part) const {
  io::FileInfo info;
  if (fs_.stat(join(dir, part), info).ok()) return part;
  std::vector<io::DirEntry> entries;
  if (!fs_.list(dir, entries).ok()) return {};
  // Of several spellings, the upper-case one (the one DOS made) wins, then the first.
  const std::string wanted = dos_upper(part);
  std::string best;
  for (const auto& e : entries) {
    if (!dos_iequal(e.name, part)) continue;
    if (e.name == wanted) return e.name;
    if (best.empty() || e.name < best) best = e.name;
  }
  return best;
}

io::Status DosNames::resolve(std::string_view dos_name, HostName& out) const {
  out = HostName{};
  if (dos_name.find('\0') != std::string_view::npos) return io::Status{EINVAL};
  // Names often come padded from fields and fixed-width variables; DOS names never end
  // or begin with blanks, so a padded name means the same file.
  while (!dos_name.empty() && dos_name.back() == ' ') dos_name.remove_suffix(1);
  while (!dos_name.empty() && dos_name.front() == ' ') dos_name.remove_prefix(1);
  Start start;
  if (io::Status st = start_of(dos_name, start); !st.ok()) return st;
  std::vector<std::string> parts = std::move(start.parts);
  for (auto& part : split(dos_name)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();  // at the root, `..` is the root again
      continue;
    }
    parts.push_back(std::move(part));
  }

  std::string path = start.floor;
  bool missing = false;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string host = missing ? std::string() : find_in(path, parts[i]);
    if (host.empty()) {
      if (!missing && i + 1 == parts.size()) out.dir_found = true;
      missing = true;
      host = dos_upper(parts[i]);
    }
    path = join(path, host);
  }
  if (!missing) {
    io::FileInfo info;
    out.found = parts.empty() ? fs_.stat(path, info).ok() : true;
    out.dir_found = true;
  }
  out.path = std::move(path);
  return {};
}

io::Status DosNames::resolve_mask(std::string_view dos_mask, std::string& host_dir, std::string& mask) const {
  std::string_view rest = dos_mask;
  std::string_view drive;
  if (rest.size() >= 2 && is_letter(rest[0]) && rest[1] == ':') {
    drive = rest.substr(0, 2);
    rest.remove_prefix(2);
  }
  size_t sep = rest.find_last_of("\\/");
  std::string dir_part(drive);
  if (sep == std::string_view::npos) {
    mask = std::string(rest);
  } else {
    dir_part += std::string(rest.substr(0, sep + 1));
    mask = std::string(rest.substr(sep + 1));
  }
  if (mask == "." || mask == "..") {
    dir_part = std::string(dos_mask);
    mask.clear();
  }
  if (mask.empty()) mask = "*.*";
  HostName dir;
  if (io::Status st = resolve(dir_part, dir); !st.ok()) return st;
  host_dir = std::move(dir.path);
  return {};
}

}  // namespace kova::files
