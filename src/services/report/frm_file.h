// The dBASE III report-form file (.FRM, exactly 1990 bytes): read into a Form with
// every offset and count checked, and written from one.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "services/report/form.h"

namespace kova::report {

inline constexpr size_t kFrmSize = 1990;

// A form file that is not a valid form: the reason names the first fault found.
class FormDamaged : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the bytes of a .FRM file; bytes past the 1990 of a form are not looked at.
// Throws FormDamaged for a file shorter than a form, a
// text number past the 55 texts, a text starting outside the text area or without
// its NUL, 0 or more than 24 columns, a column without contents, a column width of 0
// or wider than the page, margins wider than the page, or no lines per page. Never
// reads outside the 1990 bytes.
Form read_frm(std::string_view bytes);

// The 1990 bytes of a form. Throws std::invalid_argument when the form has no
// column or more than 24, or its texts do not fit the 1440 bytes of the text area.
std::string write_frm(const Form& form);

}  // namespace kova::report
