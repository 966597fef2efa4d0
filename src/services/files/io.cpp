// Status of the I/O seam: errno values and their host texts.
#include "services/files/io.h"

#include <cerrno>
#include <system_error>

namespace kova::io {

std::string Status::message() const {
  if (err == 0) return "success";
  return std::generic_category().message(err);
}

Status Status::from_errno() { return Status{errno}; }

}  // namespace kova::io
