// The paths the page may touch through the file-system commands: the Downloads folder and
// everything below it, plus each file or folder the user picked in a dialog. Paths are
// compared after resolving symlinks and "..", so a link that leads out of scope is refused.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace corvane::shell {

class FileScope {
 public:
  // Called after each grant with the full list of picks (for persisting them).
  using OnGrant = std::function<void(const std::vector<std::filesystem::path>&)>;

  explicit FileScope(std::optional<std::filesystem::path> downloads);

  // A picked folder covers everything below it; a picked file covers only itself.
  void allow(const std::filesystem::path& picked);
  void on_grant(OnGrant callback) { on_grant_ = std::move(callback); }
  std::vector<std::filesystem::path> grants() const;

  // The canonical form of `path` when it is in scope, else "forbidden path: <path>".
  std::expected<std::filesystem::path, std::string> check(const std::string& path) const;

 private:
  struct Entry {
    std::filesystem::path canonical;
    bool recursive;
  };
  static std::optional<std::filesystem::path> resolve(const std::filesystem::path& p);

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  std::vector<std::filesystem::path> grants_;
  OnGrant on_grant_;
};

}  // namespace corvane::shell
