#include "utilities/index_whole.h"

#include "services/files/file_bytes.h"
#include "services/table/area.h"
#include "services/value/error.h"

namespace kova::utilities {

void index_on_whole(io::FileIO& io, table::Area& area, std::string_view key, const std::string& path) {
  io::FileInfo info;
  if (!io.stat(path, info).ok()) {
    area.index_on(key, path, false);
    return;
  }
  // A work file of this process's own: another station building the same index at the
  // same moment must not write into it, nor have its own renamed away.
  const std::string temp = files::temp_name_for(path);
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
