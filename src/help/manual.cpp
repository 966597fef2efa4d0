// Building the manual from its source, and the checks that keep its chapters
// findable by the viewer's chapter list.
#include "help/manual.h"

#include <cstdio>

#include "help/manual_blocks.h"

namespace kova::help {
namespace {

// Turns the marked-up source into the text the viewer pages through, and lists what in a source
// would defeat the viewer's lookups. Building and checking share the same line splitting, title
// picking and contents lines, so the check measures the entries that the build writes. make_manual
// does not run the check itself; a caller that wants it calls manual_problems on the same source.
constexpr std::string_view kHeading = "# ";
constexpr std::string_view kContents = "TABLE OF CONTENTS";
constexpr std::string_view kCrLf = "\r\n";
// The chapter list shows 62 columns; a longer title would be cut there.
constexpr size_t kMaxTitle = 60;
// Equals kContentsRead in viewer_find.cpp, the bytes the viewer reads for its chapter list;
// chapters listed beyond them would be missing there.
constexpr size_t kContentsRoom = 12000;

// The views point into `source`, which must outlive them. A final line feed adds no empty line:
// "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> lines_of(std::string_view source) {
  std::vector<std::string_view> lines;
  while (!source.empty()) {
    const size_t end = source.find('\n');
    std::string_view line = source.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // npos + 1 wraps to 0, so without this break the last line would repeat forever.
    if (end == std::string_view::npos) break;
    source.remove_prefix(end + 1);
  }
  return lines;
}

bool is_heading(std::string_view line) { return line.starts_with(kHeading); }
std::string_view title_of(std::string_view line) { return line.substr(kHeading.size()); }

std::vector<std::string_view> titles(const std::vector<std::string_view>& lines) {
  std::vector<std::string_view> out;
  for (std::string_view line : lines)
    if (is_heading(line)) out.push_back(title_of(line));
  return out;
}

std::string contents_line(size_t number, std::string_view title) {
  char num[24];
  std::snprintf(num, sizeof num, "%3zu", number);
  return std::string(num) + " .... " + std::string(title);
}

}  // namespace

std::string make_manual(std::string_view source) {
  const std::vector<std::string_view> lines = lines_of(source);
  const std::vector<std::string_view> chapters = titles(lines);
  std::string out;
  auto line = [&out](std::string_view text) {
    out += text;
    out += kCrLf;
  };
  size_t i = 0;
  // `i` stays on the first heading for the loop after the contents; with no heading, the whole
  // source is front page.
  for (; i < lines.size() && !is_heading(lines[i]); ++i) line(lines[i]);
  line("");
  line(kContents);
  line("");
  for (size_t n = 0; n < chapters.size(); ++n) line(contents_line(n + 1, chapters[n]));
  line("");
  for (; i < lines.size(); ++i) {
    if (is_heading(lines[i])) {
      // The viewer searches for this mark plus the title, so a chosen chapter lands on its heading
      // and not on its contents line.
      line("\xFE " + std::string(title_of(lines[i])));
    } else {
      line(lines[i]);
    }
  }
  return out;
}

std::vector<std::string> manual_problems(std::string_view source) {
  std::vector<std::string> problems;
  const std::vector<std::string_view> lines = lines_of(source);
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string where = "line " + std::to_string(n + 1) + ": ";
    for (unsigned char c : lines[n]) {
      // Unsigned, so that bytes from 128 up compare as large; a stray 254 could pass for a heading
      // mark.
      if ((c < 32 && c != '\t') || c > 126) {
        problems.push_back(where + "a byte that is not plain text (" + std::to_string(c) + ")");
        break;
      }
    }
    if (doc::upper(lines[n]).find(kContents) != std::string::npos)
      problems.push_back(where + "the phrase \"table of contents\", which the viewer takes for the contents");
    if (lines[n].find(".... ") != std::string_view::npos)
      problems.push_back(where + "a \".... \" leader, which the viewer takes for a chapter entry");
  }
  const std::vector<std::string_view> chapters = titles(lines);
  // One line goes to "Find Any String: ", so 159 chapters pass and 160 are reported.
  if (chapters.size() + 1 > doc::kMaxChapterLines)
    problems.push_back(std::to_string(chapters.size()) + " chapters: the list holds " +
                       std::to_string(doc::kMaxChapterLines - 1));
  size_t contents_size = kContents.size();
  for (size_t n = 0; n < chapters.size(); ++n) {
    const std::string name = "chapter " + std::to_string(n + 1) + " \"" + std::string(chapters[n]) + "\": ";
    contents_size += contents_line(n + 1, chapters[n]).size() + kCrLf.size();
    // The list trims its entries, so a heading with an extra leading blank would not match. The
    // empty test must precede front() and back().
    if (chapters[n].empty() || chapters[n].front() == ' ' || chapters[n].back() == ' ')
      problems.push_back(name + "an empty title or one with blanks around it");
    if (chapters[n].size() > kMaxTitle) problems.push_back(name + "a title longer than 60 characters");
    // The viewer finds a chapter by the first heading that starts with its title.
    for (size_t before = 0; before < n; ++before) {
      // With "Reports and Forms" as chapter 2 and "REPORTS" as chapter 5, choosing 5 would stop at
      // 2.
      if (doc::upper(chapters[before]).starts_with(doc::upper(chapters[n])))
        problems.push_back(name + "the heading of chapter " + std::to_string(before + 1) + " is found first");
    }
  }
  if (contents_size > kContentsRoom) problems.push_back("the table of contents is longer than 12000 bytes");
  return problems;
}

std::string shipped_manual() { return make_manual(manual_source()); }

}  // namespace kova::help
