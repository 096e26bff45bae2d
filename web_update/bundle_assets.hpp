// The page's file provider: the active downloaded bundle from disk when there is one,
// otherwise the built-in page table. Nothing is cached and there is no fallback to the
// built-in files while a bundle is active.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/page_table.hpp"
#include "web_update/active_dir.hpp"

namespace corvane::web_update {

class BundleAssets {
 public:
  BundleAssets(std::shared_ptr<const ActiveDir> active_dir,
               const corvane::shell::PageTable& builtin)
      : active_dir_(std::move(active_dir)), builtin_(&builtin) {}

  // The bytes for `key` ("index.html", "/assets/x.js", ...), or nothing.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;
  // The listing always describes the built-in page.
  std::vector<std::string_view> paths() const { return builtin_->paths(); }
  const corvane::shell::PageTable& builtin() const { return *builtin_; }

 private:
  std::shared_ptr<const ActiveDir> active_dir_;
  const corvane::shell::PageTable* builtin_;
};

// The page server's lookup order for an already decoded request path without leading or
// trailing slashes: the path, path + ".html", path + "/index.html", then "index.html".
// Gives the key that answered and its bytes.
struct FoundPage {
  std::string key;
  std::vector<std::uint8_t> bytes;
};
template <typename Source>
std::optional<FoundPage> lookup_page(const Source& source, std::string_view path) {
  const std::string base = path.empty() ? std::string("index.html") : std::string(path);
  for (std::string key : {base, base + ".html", base + "/index.html", std::string("index.html")}) {
    if (auto bytes = source.get(key)) return FoundPage{std::move(key), std::move(*bytes)};
  }
  return std::nullopt;
}

}  // namespace corvane::web_update
