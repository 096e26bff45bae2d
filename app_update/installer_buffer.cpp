#include "app_update/installer_buffer.hpp"

#include <algorithm>
#include <system_error>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace corvane::app_update {

namespace {

// Asks for huge pages under a large buffer where the system gives them on request: a 100 MiB
// installer then costs 50 page faults instead of 25 600, which is most of the time it takes
// to copy it in. Only a hint; without it the buffer works the same.
void advise_huge_pages([[maybe_unused]] std::uint8_t* data, [[maybe_unused]] std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHugePage - 1);
  if (end > begin) {
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  }
#endif
}

}  // namespace

InstallerBuffer::InstallerBuffer(bool prehash) {
  if (!prehash) return;
  hash_.emplace();
  try {
    hasher_ = std::thread([this] { hash_published(); });
  } catch (const std::system_error&) {
    // No thread to spare: finish() hashes everything itself.
  }
}

InstallerBuffer::~InstallerBuffer() {
  stop_hashing();
}

void InstallerBuffer::reserve(std::size_t size) {
  if (size <= bytes_.capacity()) return;
  const std::scoped_lock lock(storage_, mutex_);
  bytes_.reserve(size);
  advise_huge_pages(bytes_.data(), bytes_.capacity());
  base_ = bytes_.data();
}

void InstallerBuffer::append(std::span<const std::uint8_t> piece) {
  if (bytes_.size() + piece.size() > bytes_.capacity()) {
    reserve(std::max(bytes_.capacity() * 2, bytes_.size() + piece.size()));
  }
  bytes_.insert(bytes_.end(), piece.begin(), piece.end());
  if (hash_ && bytes_.size() - published_ >= kHashStep) publish(false);
}

void InstallerBuffer::publish(bool last) {
  {
    const std::lock_guard lock(mutex_);
    published_ = bytes_.size();
    last_ = last;
  }
  published_cv_.notify_one();
}

void InstallerBuffer::hash_published() {
  while (true) {
    {
      std::unique_lock lock(mutex_);
      published_cv_.wait(lock, [this] { return published_ > hashed_ || last_; });
      if (published_ == hashed_ && last_) return;
    }
    const std::lock_guard storage(storage_);
    std::size_t end = 0;
    const std::uint8_t* base = nullptr;
    {
      const std::lock_guard lock(mutex_);
      end = published_;
      base = base_;
    }
    hash_->update({base + hashed_, end - hashed_});
    hashed_ = end;
  }
}

void InstallerBuffer::stop_hashing() {
  if (!hasher_.joinable()) return;
  publish(true);
  hasher_.join();
}

Installer InstallerBuffer::finish() {
  Installer installer;
  if (hash_) {
    stop_hashing();
    hash_->update(std::span(bytes_).subspan(hashed_));
    hashed_ = bytes_.size();
    installer.prehash = hash_->finish();
    hash_.reset();
  }
  installer.bytes = std::move(bytes_);
  return installer;
}

}  // namespace corvane::app_update
