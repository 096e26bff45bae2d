#include "shell/data_layout.hpp"

#include <system_error>

namespace corvane::shell {

namespace fs = std::filesystem;

namespace {

constexpr const char* kIdentifier = "com.velk.corvane";

bool has_portable_marker(const fs::path& dir) {
  std::error_code ec;
  // A folder of that name does not count; a symlink to a regular file does.
  return fs::is_regular_file(dir / "portable.txt", ec);
}

}  // namespace

DataLayout choose_data_layout(const std::optional<fs::path>& exe_dir,
                              const std::optional<fs::path>& user_data_dir,
                              const fs::path& temp_dir) {
  DataLayout layout;
  if (exe_dir && has_portable_marker(*exe_dir)) {
    const fs::path data = *exe_dir / "data";
    layout.portable = true;
    layout.updates_dir = data / "web-updates";
    layout.webview_data_dir = data / "webview";
    return layout;
  }
  const fs::path app_data = (user_data_dir ? *user_data_dir : temp_dir) / kIdentifier;
  layout.updates_dir = app_data / "web-updates";
  layout.persisted_scope_file = app_data / ".persisted-scope.json";
  return layout;
}

}  // namespace corvane::shell
