// The variable save file ("KOVALOG.CFG", "PDRIVER.CFG"): names, types and values of
// character, numeric, date and logical variables. Written to a temporary file, synced
// and renamed over the old one; a damaged file is an "open error" and restores nothing.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/files/io.h"
#include "services/vars/vars.h"

namespace kova::savefile {

using Entry = std::pair<std::string, Value>;

// Encodes and decodes the file's bytes (the decoder throws RuntimeError open error,
// with the given file name as subject, on any damage).
std::string encode(const std::vector<Entry>& entries);
std::vector<Entry> decode(std::string_view bytes, const std::string& file_name);

// SAVE TO file ALL LIKE mask. `host_path` is already translated from the DOS name.
void save(io::FileIO& fs, const std::string& host_path, const Vars& vars, std::string_view mask);
// RESTORE FROM file ADDITIVE: assigns every saved variable (creating missing ones as
// privates of the current frame); nothing is assigned when the file is damaged.
void restore(io::FileIO& fs, const std::string& host_path, Vars& vars);

}  // namespace kova::savefile
