// Answers requests for the page origin (corvane://localhost/...).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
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

// The content security policy of HTML answers. The only inline scripts it allows are those of
// the built-in page: `script_hashes` gives the hashes of an HTML key's inline scripts there
// (PageTable::script_hashes), and a downloaded bundle's file of the same key gets the same list.
struct PagePolicy {
  std::string content_security_policy;
  std::function<std::string_view(std::string_view html_key)> script_hashes;
};

// Serves `uri_path` (the URL path, still percent-encoded) from `source` through the page lookup
// order (web_update::lookup_page). HTML answers carry the content security policy with the
// hashes of their key; nothing is cached by the webview.
PageResponse serve_page(const web_update::AssetSource& source, std::string_view uri_path,
                        const PagePolicy& policy);

// `policy` with `hashes` added to its script-src directive. A policy without one is returned
// as it is: a script-src made up here would drop what default-src allows scripts.
std::string with_script_hashes(std::string_view policy, std::string_view hashes);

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
