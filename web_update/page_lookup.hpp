// The page server's lookup order, so that a route of the single-page application that is not a
// file is answered with the page's index.html.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web_update/asset_source.hpp"

namespace corvane::web_update {

struct FoundPage {
  std::string key;  // the key that answered
  std::vector<std::uint8_t> bytes;
};

// For an already decoded request path without leading or trailing slashes (empty: the root),
// asks `source` for the path, the path + ".html", the path + "/index.html", then "index.html",
// and gives the first answer.
std::optional<FoundPage> lookup_page(const AssetSource& source, std::string_view path);

}  // namespace corvane::web_update
