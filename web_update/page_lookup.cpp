#include "web_update/page_lookup.hpp"

#include <array>
#include <utility>

namespace corvane::web_update {

std::optional<FoundPage> lookup_page(const AssetSource& source, std::string_view path) {
  const std::string base = path.empty() ? std::string("index.html") : std::string(path);
  const std::array<std::string, 4> candidates{base, base + ".html", base + "/index.html",
                                              "index.html"};
  for (const std::string& key : candidates) {
    if (auto bytes = source.get(key)) return FoundPage{key, std::move(*bytes)};
  }
  return std::nullopt;
}

}  // namespace corvane::web_update
