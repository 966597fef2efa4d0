/*
 * Holds the box rows, titles and help texts for the setting screens as one table, built on first
 * use. PCONFIG fetches an entry by setting number, draws it and then puts its own prompts inside
 * the box. The prompt rows are fixed in PCONFIG, so a change to box rows or text length here has
 * to leave them free.
 */
#include "printer/pconfig_screens.h"

#include <array>

namespace kova::printer {

namespace {

// Lines at one column on consecutive rows.
std::vector<ExplanatoryLine> block(int first_row, int col, std::initializer_list<std::string_view> texts) {
  std::vector<ExplanatoryLine> out;
  int row = first_row;
  for (std::string_view t : texts) out.push_back({row++, col, t});
  return out;
}

// The index is the setting number less one: setting 4 is s[3]. The top row also carries the title,
// which PCONFIG centres on the border.
std::array<SettingScreen, 14> make_screens() {
  std::array<SettingScreen, 14> s;
  s[0] = {10, 12, "[ COMPANY NAME ]", {}};
  // Three inputs at rows 12, 13 and 14 need a taller box than the single prompt at row 11.
  s[1] = {11, 15, "[ COMPANY ADDRESS ]", {}};
  s[2] = {10, 12, "[ COMPANY TELEPHONE ]", {}};
  // The bottom row here is only nominal. PCONFIG replaces it with 11 plus the number of shippers,
  // at most 10, so seven shippers give a box down to row 18 and a list on rows 11 to 17.
  s[3] = {4, 11, "[ DEFAULT SHIPPER/METHOD OF SHIPMENT ]",
          block(5, 5,
                {"This selection is used on new Shipping Logs if the Customers SHIPPER/",
                 "METHOD OF SHIPMENT can not be determined. SHIPPERS/METHOD OF SHIPMENT",
                 "selections are maintained in the shipper database (SHIPPER.DBF).",
                 "Use the BROWSE DATABASE option in the MISC Routines to add/change/delete",
                 "the records in this database."})};
  // The text ends at row 9, which leaves row 10 blank above the prompt at row 11.
  s[4] = {3, 12, "[ INVENTORY LOCATION/DIRECTORY ]",
          block(4, 3,
                {"The location of the KOVA Inventory (INV.DBF) does not have to be in",
                 "the same drive/directory as KOVA Log. If you have installed KOVA",
                 "Inventory into a different directory, you need to tell KOVA Log where",
                 "to find the inventory database (INV.DBF).  Default is nil (current",
                 "directory). Be sure to include the rightmost slash, ie:  \\KOVAINV\\",
                 "The drive designation is optional (if same as KOVA Log)."})};
  // Written line by line because the text at row 7 is indented to column 8, and block puts all its
  // lines at one column.
  s[5] = {3,
          12,
          "[ KOVA POS DATABASES LOCATION/DIRECTORY ]",
          {{4, 3, "If you have installed KOVA POS into a different drive/directory"},
           {5, 3, "than KOVA Log, you should enter the location of the POS databases:"},
           {6, 3, "TERMS.DBF,  TYPE.DBF,  TAXCODE.DBF,  SHIPPER.DBF,  &  TEMPLATE.DBF."},
           {7, 8, "Default is the current drive/directory (nil)."},
           {8, 3, "Be sure to include the rightmost slash, ie:  \\KOVAPOS\\"},
           {9, 3, "The drive designation is optional (if same as KOVA Log)."}}};
  s[6] = {3, 12, "[ CUSTOMER DATABASE LOCATION/DIRECTORY ]",
          block(4, 3,
                {"The location of the KOVA Customer file (CUSTOMER.DBF) does not have to be",
                 "in the same drive/directory as KOVA Log. If you have installed the KOVA",
                 "Customer Database (CUSTOMER.DBF), into a different directory, you need",
                 "to tell KOVA Log where to find it.  Default is nil (current directory).",
                 "Be sure to include the rightmost slash, ie:  \\KOVAAR\\",
                 "The drive designation is optional (if same as KOVA Log)."})};
  s[7] = {3, 12, "[ CURRENT DIRECTORY DATABASE LOCATION ]",
          block(4, 3,
                {"This module's databases can be located in a different location other",
                 "than the current directory. If you have and wish to use ALL the",
                 "databases currently found in this directory from a different drive and",
                 "directory, then you need to tell this module where to find them.",
                 "Be sure to include the rightmost slash, ie:  L:\\KOVALOG\\",
                 "The drive designation is optional if same as this module."})};
  // The prompt and the two printer types use rows 15 and 16, hence the bottom at 17. The third
  // text is 74 characters long and from column 5 ends at column 78, the last one inside the
  // border, so it can't grow.
  s[8] = {9, 17, "[ REPORT PRINTER TYPE ]",
          block(10, 5,
                {"Routine reports are printed according to this selection.",
                 "The STANDARD printer type is a Epson/IBM Proprinter printer.",
                 "The LASER printer type is a Hewlett Packard (tm) Laser compatible printer.",
                 "Special Laser codes are sent to the LASER option."})};
  s[9] = {10, 12, "[ REPORT PRINTER PORT ]", {}};
  // For the Y/N screens the prompt stays at row 11 and the top moves instead: three lines of text
  // start the box at row 6, four at row 5 and two at row 7.
  s[10] = {6, 12, "[ VISUAL INDEXING ]",
           block(7, 5,
                 {"If you desire to see a progress graph each time your indexes are",
                  "created, then select Y (YES). Note, the process can slow the indexing",
                  "routine down; especially with larger databases."})};
  s[11] = {6, 12, "[ AUTOMATIC DAILY INDEXING ]",
           block(7, 5,
                 {"If this option is set to  Y (YES), then all KOVA Indexes accessed by",
                  "KOVA Log Indexes will be recreated once daily. This will occur when the",
                  "1st KOVA Log program is run. The default is to recreate all the indexes."})};
  // Four lines fill rows 6 to 9, one more than on the two screens before, so the box begins a row
  // higher.
  s[12] = {5, 12, "[ COLOR MONITOR ]",
           block(6, 5,
                 {"If you have a color monitor and wish to display colors, then select Y,",
                  "(YES), else select  N (NO) for monochrome and others. The default is",
                  "color, low intensity.  Note, you must exit, then reenter the program to",
                  "activate a color and/or intensity change."})};
  s[13] = {7, 12, "[ COLOR INTENSITY ]",
           block(8, 5, {"Intensity is only applicable with color set to  Y.", "It will make your colors brighter..."})};
  return s;
}

}  // namespace

// Numbers outside 1 to 14 give the first screen, so 0 and 15 both return s[0] and the index stays
// within the array. PCONFIG edits nothing for such a number. The table is static, so the reference
// stays valid after the call.
const SettingScreen& setting_screen(int option) {
  static const std::array<SettingScreen, 14> screens = make_screens();
  return screens[static_cast<size_t>(option < 1 || option > 14 ? 1 : option) - 1];
}

}  // namespace kova::printer
