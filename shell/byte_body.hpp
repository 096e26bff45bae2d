// The bytes of a request body: owned, or a read-only view of memory that a keeper holds alive
// (a mapped memory file), so that a large body reaches its command without being copied.
// Copies share the same bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace corvane::shell {

class ByteBody {
 public:
  ByteBody() = default;
  ByteBody(std::vector<std::uint8_t> bytes)  // NOLINT(google-explicit-constructor): a body is bytes
      : ByteBody(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))) {}
  ByteBody(std::shared_ptr<const void> keeper, std::span<const std::uint8_t> view)
      : keeper_(std::move(keeper)), view_(view) {}

  template <typename It>
  void assign(It first, It last) {
    *this = ByteBody(std::vector<std::uint8_t>(first, last));
  }

  const std::uint8_t* data() const { return view_.data(); }
  std::size_t size() const { return view_.size(); }
  bool empty() const { return view_.empty(); }
  auto begin() const { return view_.begin(); }
  auto end() const { return view_.end(); }
  operator std::span<const std::uint8_t>() const { return view_; }  // NOLINT: a body is a span

 private:
  explicit ByteBody(std::shared_ptr<const std::vector<std::uint8_t>> owned)
      : keeper_(owned), view_(*owned) {}

  std::shared_ptr<const void> keeper_;
  std::span<const std::uint8_t> view_;
};

}  // namespace corvane::shell
