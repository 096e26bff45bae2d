// Small whole-file helpers with error texts fit to show to the user.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::web_update {

// Owns a POSIX file descriptor.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Gives up ownership: the caller closes the descriptor.
  int release() { return std::exchange(fd_, -1); }
  // Closes now so that a delayed write error can be reported.
  int close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// Writes all of `bytes`, retrying short writes; false on error (errno set).
bool write_all(const Fd& fd, std::span<const std::uint8_t> bytes);
// "<action> <path>: <strerror(errno)>".
std::string errno_text(std::string_view action, const std::filesystem::path& path);

std::expected<std::vector<std::uint8_t>, std::string> read_whole_file(
    const std::filesystem::path& path);
std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path);
// Creates or truncates `path` and writes `bytes`.
std::expected<void, std::string> write_whole_file(const std::filesystem::path& path,
                                                  std::span<const std::uint8_t> bytes);
std::expected<void, std::string> write_text_file(const std::filesystem::path& path,
                                                 std::string_view text);
// Removes `path` with all its contents; errors are ignored.
void remove_tree_quietly(const std::filesystem::path& path);

}  // namespace corvane::web_update
