#include "web_update/bundle_assets.hpp"

#include "web_update/bundle_path.hpp"
#include "web_update/file_io.hpp"

namespace corvane::web_update {

namespace {

// `key` without its leading slashes as a path inside the bundle, or nothing when a
// component could reach outside it (root, drive or UNC prefix, a leading `.`, `..`) or is no
// plain name on every platform (a device name, dots and spaces only).
std::optional<std::filesystem::path> bundle_relative_path(std::string_view key) {
  while (!key.empty() && key.front() == '/') key.remove_prefix(1);
  if (key.empty() || key.front() == '\\') return std::nullopt;
  std::filesystem::path out;
  std::size_t start = 0;
  bool first = true;
  while (start <= key.size()) {
    std::size_t end = start;
    while (end < key.size() && key[end] != '/' && key[end] != '\\') ++end;
    const std::string_view part = key.substr(start, end - start);
    if (part == "." && first) return std::nullopt;
    if (!part.empty() && part != ".") {
      if (!is_plain_name(part)) return std::nullopt;  // "..", "C:", "D:x", "CON", ...
      out /= path_from_utf8(part);
    }
    first = false;
    start = end + 1;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> BundleAssets::get(std::string_view key) const {
  const std::optional<std::filesystem::path> dir = active_dir_->get();  // lock held for the copy
  if (!dir) return builtin_->get(key);
  const auto relative = bundle_relative_path(key);
  if (!relative) return std::nullopt;
  auto bytes = read_whole_file(*dir / *relative);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

std::optional<std::filesystem::path> BundleAssets::file_of(std::string_view key) const {
  const std::optional<std::filesystem::path> dir = active_dir_->get();
  if (!dir) return std::nullopt;
  const auto relative = bundle_relative_path(key);
  if (!relative) return std::nullopt;
  std::error_code ec;
  std::filesystem::path file = *dir / *relative;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

}  // namespace corvane::web_update
