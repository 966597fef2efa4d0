#include "support/session/session.h"

#include "services/files/posix_io.h"

namespace kova::test {

Session::Session(LocalTime start)
    : clock_(start), fs_(io::make_posix_io()), terminal_(clock_) {
  env_["KOVA_DRIVE_C"] = dir_.path();
  auto lookup = [this](std::string_view name) -> std::optional<std::string> {
    auto it = env_.find(name);
    if (it == env_.end()) return std::nullopt;
    return it->second;
  };
  platform_ = std::make_unique<Platform>(Platform{*fs_, clock_, terminal_, lookup, dir_.path()});
  rt_ = std::make_unique<Runtime>(*platform_);
}

}  // namespace kova::test
