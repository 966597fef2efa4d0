// The block-letter artwork of the title screens: the LOGO banner and maker's page, the
// product word and the words SHIPPING LOG of the main screen (code page 437 bytes).
#pragma once

#include <string>
#include <vector>

namespace kova::shell::artwork {

// LOGO's first page: 13 banner lines 72 wide, a blank line, an empty line, the notice.
std::vector<std::string> logo_first_page();
// LOGO's second page: 16 lines of 75 characters about the maker.
std::vector<std::string> logo_maker_page();
// The main screen's product word: 6 rows of 32 characters.
std::vector<std::string> product_word();
// The main screen's SHIPPING LOG: 5 rows of 65 characters.
std::vector<std::string> shipping_log();

}  // namespace kova::shell::artwork
