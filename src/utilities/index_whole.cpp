#include "utilities/index_whole.h"

#include "services/table/area.h"
#include "services/value/error.h"

namespace kova::utilities {

void index_on_whole(io::FileIO& io, table::Area& area, std::string_view key, const std::string& path) {
  io::FileInfo info;
  if (!io.stat(path, info).ok()) {
    area.index_on(key, path, false);
    return;
  }
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find('.', slash == std::string::npos ? 0 : slash + 1);
  const std::string temp = path.substr(0, dot) + ".$$$";
  try {
    area.index_on(key, temp, false);
    area.set_index({});
  } catch (...) {
    area.set_index({});
    io.remove(temp);
    throw;
  }
  const io::Status st = io.rename(temp, path);
  if (!st.ok()) {
    io.remove(temp);
    throw RuntimeError(ErrorKind::OpenError).with_subject(path).with_os_error(st.err);
  }
  area.set_index({path});
}

}  // namespace kova::utilities
