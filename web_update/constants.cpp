#include "web_update/constants.hpp"

#include "shell/build_settings.hpp"

namespace corvane::web_update {

std::string_view app_version() {
  return corvane::shell::kAppVersion;
}

}  // namespace corvane::web_update
