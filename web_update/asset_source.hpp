// Where page files come from: the built-in page compiled into the executable (the host's
// table implements this), or the active downloaded bundle (BundleAssets).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace corvane::web_update {

class AssetSource {
 public:
  virtual ~AssetSource() = default;

  // The bytes for `key` ("index.html", "assets/app.js", ...), or nothing.
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) const = 0;
  // Every key the source holds, sorted.
  virtual std::vector<std::string_view> paths() const = 0;
};

}  // namespace corvane::web_update
