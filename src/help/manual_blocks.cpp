// Block scans of the manual and the parse of its table of contents.
#include "help/manual_blocks.h"

#include "services/files/file_handles.h"
#include "services/value/text.h"

namespace kova::help::doc {
namespace {

constexpr std::string_view kLeader = ".... ";
constexpr size_t kMaxEntry = 240;

}  // namespace

std::string upper(std::string_view s) { return text::upper(s); }

std::optional<Found> scan(files::FileHandles& handles, int handle, std::string_view upper_needle, int64_t stop_at) {
  for (;;) {
    const int64_t start = handles.fseek(handle, 0, 1);
    std::string block = handles.fread(handle, kBlock);
    if (upper(block).find(upper_needle) != std::string::npos) return Found{std::move(block), start};
    if (block.size() < kBlock) return std::nullopt;
    if (stop_at >= 0 && start + static_cast<int64_t>(kBlock) >= stop_at) return std::nullopt;
    handles.fseek(handle, -kOverlap, 1);
  }
}

std::vector<std::string> chapter_list(std::string_view contents) {
  std::vector<std::string> list{"Find Any String: "};
  while (!contents.empty() && list.size() < kMaxChapterLines) {
    const size_t leader = contents.find(kLeader);
    if (leader == std::string_view::npos) break;
    std::string_view entry = text::trim(contents.substr(leader + kLeader.size(), kMaxEntry));
    entry = text::trim(entry.substr(0, entry.find(kLeader)));
    // A line end ends the entry; a manual written with bare line feeds lists the
    // same chapters as one with CR LF.
    entry = text::trim(entry.substr(0, entry.find_first_of("\r\n")));
    list.emplace_back(entry);
    contents.remove_prefix(leader + 1);
    if (entry.find("KELDWIN") != std::string_view::npos && upper(entry).find("COMPUTER") != std::string::npos) break;
  }
  return list;
}

}  // namespace kova::help::doc
