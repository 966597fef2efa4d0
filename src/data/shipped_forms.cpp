// Installing the shipped report forms beside the tables.
#include "data/shipped_forms.h"

#include "data/allhere_support.h"
#include "services/runtime/runtime.h"

namespace kova::data {

void make_missing_forms(Runtime& rt, const std::string& shipped_dir) {
  for (const ShippedForm& form : shipped_forms()) {
    if (rt.files.file(form.name)) continue;
    // An empty result selects the built-in bytes, so an empty file in the folder counts as none.
    // The string is declared outside the lambda because the write only views it.
    const std::string installed = shipped_file(rt, shipped_dir, form.name);
    under_handler(rt, [&] {
      if (!rt.files.memowrit(form.name, installed.empty() ? form.bytes : std::string_view(installed)))
        throw RuntimeError(ErrorKind::OpenError, "FCREATE").with_subject(std::string(form.name));
    });
  }
}

}  // namespace kova::data
