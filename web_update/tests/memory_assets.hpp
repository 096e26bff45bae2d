// A page held in memory, standing in for the executable's built-in page table.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "web_update/asset_source.hpp"

namespace corvane::web_update::testing {

class MemoryAssets final : public AssetSource {
 public:
  explicit MemoryAssets(std::map<std::string, std::string, std::less<>> files = {})
      : files_(std::move(files)) {}

  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
    const auto it = files_.find(key);
    if (it == files_.end()) return std::nullopt;
    return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
  }
  std::vector<std::string_view> paths() const override {
    std::vector<std::string_view> keys;
    for (const auto& [key, content] : files_) keys.push_back(key);
    return keys;
  }

 private:
  std::map<std::string, std::string, std::less<>> files_;
};

}  // namespace corvane::web_update::testing
