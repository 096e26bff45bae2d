// The built page, compiled into the executable as a table of brotli-compressed files. It is the
// built-in asset source behind the web-update manager's BundleAssets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "web_update/asset_source.hpp"

namespace corvane::shell {

class PageTable final : public web_update::AssetSource {
 public:
  struct Entry {
    std::string_view path;  // relative, forward slashes, e.g. "assets/index-3f2a.js"
    std::size_t offset;     // into the compressed blob
    std::size_t packed_size;
    std::size_t raw_size;
    // For an HTML file, the content-security hashes of its inline scripts ("'sha256-…'"),
    // separated by spaces; empty otherwise.
    std::string_view script_hashes;
  };

  PageTable(std::span<const Entry> entries, const unsigned char* blob)
      : entries_(entries), blob_(blob) {}

  // The file's decompressed bytes, or nothing when the table has no such path.
  std::optional<std::vector<std::uint8_t>> get(std::string_view path) const override;
  bool contains(std::string_view path) const { return find(path) != nullptr; }
  std::vector<std::string_view> paths() const override;
  // The content-security hashes of the inline scripts of the HTML file at `html_key`, separated
  // by spaces; empty when it has none or the table has no such file.
  std::string_view script_hashes(std::string_view html_key) const;

 private:
  const Entry* find(std::string_view path) const;

  std::span<const Entry> entries_;  // sorted by path
  const unsigned char* blob_;
};

// The table generated from page/dist at build time (linked from corvane_page_table).
const PageTable& embedded_page_table();

}  // namespace corvane::shell
