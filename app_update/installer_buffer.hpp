// The installer's bytes as they arrive, in one contiguous buffer, with the BLAKE2b digest that
// a prehashed signature covers computed on a thread of its own while the download goes on.
// After TLS, hashing is the costliest step of a download: on its own thread it runs beside the
// transfer, on the second core or in a busy machine's second share of time, instead of after
// the transfer or in its way.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "web_update/signature.hpp"

namespace corvane::app_update {

// A downloaded installer, held in memory until it is started.
struct Installer {
  std::vector<std::uint8_t> bytes;
  // The digest a prehashed signature covers; only when it was asked for.
  std::optional<web_update::MinisignDigest> prehash;
};

class InstallerBuffer {
 public:
  // `prehash`: whether to compute the digest.
  explicit InstallerBuffer(bool prehash);
  ~InstallerBuffer();
  InstallerBuffer(const InstallerBuffer&) = delete;
  InstallerBuffer& operator=(const InstallerBuffer&) = delete;

  void reserve(std::size_t size);
  std::size_t size() const { return bytes_.size(); }
  void append(std::span<const std::uint8_t> piece);
  // The bytes appended, and their digest once the hashing has caught up with them.
  Installer finish();

 private:
  // The hasher is woken for every this many new bytes, and at the end.
  static constexpr std::size_t kHashStep = 256 * 1024;

  void publish(bool last);
  void hash_published();
  void stop_hashing();

  std::vector<std::uint8_t> bytes_;  // written by the downloading thread only
  std::optional<web_update::MinisignPrehash> hash_;
  std::size_t hashed_ = 0;  // the hasher's own; read by others only after it has stopped

  // Held by the hasher while it reads the bytes and by the downloading thread while it moves
  // them to a larger buffer. Taken before `mutex_` where both are taken.
  std::mutex storage_;
  std::mutex mutex_;
  std::condition_variable published_cv_;
  const std::uint8_t* base_ = nullptr;  // where the bytes are; under `mutex_`
  std::size_t published_ = 0;           // how many the hasher may read; under `mutex_`
  bool last_ = false;                   // nothing more comes; under `mutex_`
  std::thread hasher_;                  // not running: the digest is computed in finish()
};

}  // namespace corvane::app_update
