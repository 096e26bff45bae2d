// Build constants of the web-update manager.
#pragma once

#include <cstdint>
#include <string_view>

namespace corvane::web_update {

// Level of the native command interface a web bundle must be built for.
inline constexpr std::uint32_t NATIVE_API = 1;
// Version of the page compiled into the executable.
inline constexpr std::string_view EMBEDDED_WEB_VERSION = "0.2.1";
// Largest bundle accepted, compressed or unpacked (300 MiB).
inline constexpr std::uint64_t MAX_BUNDLE_BYTES = 314572800;

}  // namespace corvane::web_update
