#include "web_update/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace corvane::web_update {

namespace {

std::string error_text(std::string_view action, const std::filesystem::path& path) {
  return std::string(action) + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> read_whole_file(
    const std::filesystem::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(error_text("cannot open", path));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(error_text("cannot read", path));
  if (!S_ISREG(st.st_mode)) return std::unexpected("not a regular file: " + path.string());
  // Read straight into a buffer of the file's size; grow only if the file grew meanwhile. The end
  // is confirmed through a small buffer of its own: growing the full one just to find nothing
  // more would move every byte of a large file once again.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(st.st_size));
  std::size_t filled = 0;
  std::array<std::uint8_t, 16 * 1024> more{};
  while (true) {
    const bool full = filled == out.size();
    std::uint8_t* into = full ? more.data() : out.data() + filled;
    const ssize_t n = ::read(fd.get(), into, full ? more.size() : out.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(error_text("cannot read", path));
    }
    if (n == 0) break;
    if (full) out.insert(out.end(), more.begin(), more.begin() + n);
    filled += static_cast<std::size_t>(n);
  }
  return out;
}

std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path) {
  auto bytes = read_whole_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  return std::string(bytes->begin(), bytes->end());
}

std::expected<void, std::string> write_whole_file(const std::filesystem::path& path,
                                                  std::span<const std::uint8_t> bytes) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd.get() < 0) return std::unexpected(error_text("cannot create", path));
  if (!write_all(fd, bytes) || fd.close() != 0)
    return std::unexpected(error_text("cannot write", path));
  return {};
}

std::expected<void, std::string> write_text_file(const std::filesystem::path& path,
                                                 std::string_view text) {
  return write_whole_file(
      path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool write_all(const Fd& fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string errno_text(std::string_view action, const std::filesystem::path& path) {
  return error_text(action, path);
}

void remove_tree_quietly(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

}  // namespace corvane::web_update
