#include "shell/fs_scope/file_scope.hpp"

#include <algorithm>
#include <system_error>

namespace corvane::shell {

namespace fs = std::filesystem;

namespace {

// True when `p` is `root` or lies below it (both canonical).
bool is_within(const fs::path& p, const fs::path& root) {
  auto [root_end, p_it] = std::ranges::mismatch(root, p);
  if (root_end != root.end()) {
    // A trailing empty component ("dir/") matches anything.
    return std::next(root_end) == root.end() && root_end->empty();
  }
  return true;
}

}  // namespace

std::optional<fs::path> FileScope::resolve(const fs::path& p) {
  if (!p.is_absolute()) return std::nullopt;
  std::error_code ec;
  // Resolves every existing component, symlinks included; a file not created yet keeps its
  // name below its resolved parent.
  fs::path canonical = fs::weakly_canonical(p, ec);
  if (ec) return std::nullopt;
  return canonical;
}

FileScope::FileScope(std::optional<fs::path> downloads) {
  if (downloads) {
    if (auto c = resolve(*downloads)) entries_.push_back({*c, true});
  }
}

void FileScope::allow(const fs::path& picked) {
  auto c = resolve(picked);
  if (!c) return;
  std::error_code ec;
  const bool folder = fs::is_directory(*c, ec);
  std::vector<fs::path> snapshot;
  {
    std::lock_guard lock(mutex_);
    entries_.push_back({*c, folder});
    if (std::ranges::find(grants_, picked) == grants_.end()) grants_.push_back(picked);
    snapshot = grants_;
  }
  if (on_grant_) on_grant_(snapshot);
}

std::vector<fs::path> FileScope::grants() const {
  std::lock_guard lock(mutex_);
  return grants_;
}

std::expected<fs::path, std::string> FileScope::check(const std::string& path) const {
  const auto refused = [&] { return std::unexpected("forbidden path: " + path); };
  auto c = resolve(fs::path(path));
  if (!c) return refused();
  std::lock_guard lock(mutex_);
  for (const Entry& e : entries_) {
    if (e.recursive ? is_within(*c, e.canonical) : *c == e.canonical) return *c;
  }
  return refused();
}

}  // namespace corvane::shell
