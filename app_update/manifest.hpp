// The static update manifest at the endpoint:
//   {"version", "notes", "pub_date", "platforms": {"<os>-<arch>": {"url", "signature"}}}
// Only the running platform's entry is read; other platforms' entries may be anything.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::app_update {

// The entry this build reads ("windows-x86_64" or "linux-x86_64").
#if defined(_WIN32)
inline constexpr std::string_view kPlatformKey = "windows-x86_64";
#else
inline constexpr std::string_view kPlatformKey = "linux-x86_64";
#endif

struct Release {
  std::string version;                  // as announced
  std::optional<std::string> notes;     // absent or null: none
  std::optional<std::string> pub_date;  // RFC 3339, absent or null: none
  std::string url;                      // the installer
  std::string signature;                // base64 of its minisign signature file
};

std::expected<Release, std::string> parse_manifest(std::string_view json,
                                                   std::string_view platform_key = kPlatformKey);

}  // namespace corvane::app_update
