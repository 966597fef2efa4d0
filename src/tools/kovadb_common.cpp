// The pieces every kovadb command shares.
#include "kovadb_common.h"

#include <ostream>

#include "services/files/io.h"
#include "services/value/error.h"

namespace kova::tools {

int usage(std::ostream& err, const char* text) {
  err << "usage: kovadb " << text << "\n";
  return kUsage;
}

std::string explain(const RuntimeError& e) {
  std::string text = e.what();
  if (e.os_error() != 0) text += ": " + io::Status{e.os_error()}.message();
  return text;
}

}  // namespace kova::tools
