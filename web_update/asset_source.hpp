// Where page files come from: the built-in page compiled into the executable (the host's
// table implements this), or the active downloaded bundle (BundleAssets).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace corvane::web_update {

class AssetSource {
 public:
  virtual ~AssetSource() = default;

  // The bytes for `key` ("index.html", "assets/app.js", ...), or nothing.
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) const = 0;
  // The regular file on disk that get(key) would read, for a reader that moves the bytes
  // without holding them (a large asset handed to the page); nothing when the bytes live
  // elsewhere or the key names no file.
  virtual std::optional<std::filesystem::path> file_of(std::string_view) const {
    return std::nullopt;
  }
  // Every key the source holds, sorted.
  virtual std::vector<std::string_view> paths() const = 0;
};

}  // namespace corvane::web_update
