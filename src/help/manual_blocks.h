// How the manual viewer reads its file: 512-byte blocks that overlap by 80 bytes
// while a text is looked for, and the chapter list taken from the table of contents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kova::files {
class FileHandles;
}

namespace kova::help::doc {

inline constexpr size_t kBlock = 512;
inline constexpr int64_t kOverlap = 80;
// The most lines of the chapter list, its first line "Find Any String: " included.
inline constexpr size_t kMaxChapterLines = 160;

// The text in upper case as the language's UPPER() gives it (a to z only).
std::string upper(std::string_view text);

struct Found {
  std::string block;  // the block that holds the text
  int64_t block_start = 0;
};

// From the handle's position: reads blocks and returns the first whose upper-case
// bytes hold `upper_needle`; after each full block without it, moves back 80 bytes
// so that a text across a block boundary is found. Stops without it at a short read,
// or, when `stop_at` is not negative, once the position has reached it. The handle
// is left after the last block read.
std::optional<Found> scan(files::FileHandles& handles, int handle, std::string_view upper_needle, int64_t stop_at = -1);

// The chapter list: "Find Any String: ", then the text after each ".... " leader of
// `contents` (the manual from its first "TABLE OF CONTENTS" on), cut before the next
// leader and the line end, at most 159 of them, the last one being the first that
// names KELDWIN and COMPUTER.
std::vector<std::string> chapter_list(std::string_view contents);

}  // namespace kova::help::doc
