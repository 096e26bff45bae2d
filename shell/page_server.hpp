// Answers requests for the page origin (corvane://localhost/...).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web_update/asset_source.hpp"

namespace corvane::shell {

struct PageResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;
};

// Serves `uri_path` (the URL path, still percent-encoded) from `source` through the page lookup
// order (web_update::lookup_page). HTML answers carry the content security policy; nothing is
// cached by the webview.
PageResponse serve_page(const web_update::AssetSource& source, std::string_view uri_path,
                        std::string_view content_security_policy);

// The page file at `uri_path` (the URL path, still percent-encoded) for a page
// that reads an asset as data: the page server's path rules and source, but only the file
// itself, with no fall-back to an HTML page. A path that names no file, or that the source
// refuses (a component reaching outside the bundle), is 404.
struct PageAsset {
  int status = 200;
  // A file of the active bundle is named rather than read, so that its bytes can be moved to
  // the page without passing through this process; otherwise `bytes` holds them.
  std::optional<std::filesystem::path> file;
  std::vector<std::uint8_t> bytes;
};
PageAsset read_page_asset(const web_update::AssetSource& source, std::string_view uri_path);

// "%41b%2F" -> "Ab/"; malformed escapes are kept as they stand.
std::string percent_decode(std::string_view s);

}  // namespace corvane::shell
