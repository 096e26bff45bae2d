// Application-update commands: manifest check, signed installer download, start.
#pragma once

#include <string_view>

namespace corvane::app_update {

// Manifest of the desktop application inside the public update bucket.
inline constexpr std::string_view kDesktopManifestPath = "desktop/latest.json";

}  // namespace corvane::app_update
