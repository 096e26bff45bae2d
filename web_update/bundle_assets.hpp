// The page's file provider: the active downloaded bundle from disk when there is one,
// otherwise the built-in page. Nothing is cached and there is no fallback to the built-in files
// while a bundle is active.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "web_update/active_dir.hpp"
#include "web_update/asset_source.hpp"

namespace corvane::web_update {

class BundleAssets final : public AssetSource {
 public:
  // `builtin` (the page compiled into the executable) must outlive the provider.
  BundleAssets(std::shared_ptr<const ActiveDir> active_dir, const AssetSource& builtin)
      : active_dir_(std::move(active_dir)), builtin_(&builtin) {}

  // The bytes for `key` ("index.html", "/assets/x.js", ...), or nothing.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override;
  // The active bundle's regular file for `key`, by get()'s rules; nothing for the built-in page.
  std::optional<std::filesystem::path> file_of(std::string_view key) const override;
  // The listing always describes the built-in page.
  std::vector<std::string_view> paths() const override { return builtin_->paths(); }

 private:
  std::shared_ptr<const ActiveDir> active_dir_;
  const AssetSource* builtin_;
};

}  // namespace corvane::web_update
