#include "shell/port_settings.h"

#include <string>

#include "services/files/file_bytes.h"
#include "services/runtime/runtime.h"

namespace kova::shell {

namespace {
// A few lines of port names; anything much larger is not a port-settings file.
constexpr uint64_t kMaxPortSettingsFile = 64 * 1024;
}  // namespace

void load_port_settings(Runtime& rt) {
  const Value* dbloc = rt.vars.find("D_DBLOC");
  const std::string name =
      (dbloc != nullptr && dbloc->is_text() ? dbloc->text() : std::string()) + std::string(kPortSettingsFile);
  files::HostName host;
  if (!rt.names.resolve(name, host).ok() || !rt.files.file(name)) {
    rt.out.set_shared_port_settings({});
    return;
  }
  std::string text;
  if (!files::read_file(rt.os.fs, host.path, text, kMaxPortSettingsFile).ok()) text.clear();
  rt.out.set_shared_port_settings(print::parse_port_settings(text));
}

}  // namespace kova::shell
