// The program's manual: its plain-text source (share/KOVALOG.TXT, built into the
// program) and the form the viewer reads, KOVALOG.DOC.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kova::help {

// The source: lines before the first "# Title" line are the front page; each "# "
// line starts a chapter.
std::string_view manual_source();

// The manual as the viewer reads it: the front page, a "TABLE OF CONTENTS" with one
// "  n .... Title" line per chapter, then the chapters, each heading written as
// character 254, a blank and the title; every line ended by CR LF.
std::string make_manual(std::string_view source);

// What in a source would keep the viewer from listing or finding a chapter: bytes
// that are not plain text, the phrase "table of contents" or a ".... " leader of its
// own, empty, duplicate or too long titles, a title that the heading of an earlier
// chapter would match first, too many chapters. Empty when the source is sound.
std::vector<std::string> manual_problems(std::string_view source);

// make_manual(manual_source()): what a first run writes as the manual.
std::string shipped_manual();

}  // namespace kova::help
