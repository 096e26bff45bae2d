// Files the page opened with fs:open, by resource id, until it closes them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace corvane::shell {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

class OpenFiles {
 public:
  std::uint64_t add(FileHandle f) {
    std::lock_guard lock(mutex_);
    const std::uint64_t rid = next_++;
    files_.emplace(rid, std::move(f));
    return rid;
  }
  // Only the main thread uses the handle, so a raw pointer may leave the lock.
  std::FILE* get(std::uint64_t rid) {
    std::lock_guard lock(mutex_);
    auto it = files_.find(rid);
    return it == files_.end() ? nullptr : it->second.get();
  }
  bool close(std::uint64_t rid) {
    std::lock_guard lock(mutex_);
    return files_.erase(rid) > 0;
  }
  void close_all() {
    std::lock_guard lock(mutex_);
    files_.clear();
  }

 private:
  std::mutex mutex_;
  std::uint64_t next_ = 1;
  std::map<std::uint64_t, FileHandle> files_;
};

}  // namespace corvane::shell
