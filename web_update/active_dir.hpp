// The active bundle's directory, shared between the update manager (writer) and the page
// server (reader on every request). Readers hold the lock only long enough to copy the path.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <shared_mutex>

namespace corvane::web_update {

// Reader-writer-locked optional path of the active bundle, shared with the page server.
class ActiveDir {
 public:
  ActiveDir() = default;
  explicit ActiveDir(std::optional<std::filesystem::path> initial) : path_(std::move(initial)) {}
  std::optional<std::filesystem::path> get() const {
    std::shared_lock lock(mutex_);
    return path_;
  }
  void set(std::optional<std::filesystem::path> path) {
    std::unique_lock lock(mutex_);
    path_ = std::move(path);
  }

 private:
  mutable std::shared_mutex mutex_;
  std::optional<std::filesystem::path> path_;
};

}  // namespace corvane::web_update
