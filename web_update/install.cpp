// web_update_install: every check runs before anything on disk changes, in a fixed order
// whose first failure is the message the page shows.
#include <algorithm>
#include <charconv>
#include <system_error>

#include "web_update/constants.hpp"
#include "web_update/extract.hpp"
#include "web_update/file_io.hpp"
#include "web_update/semver.hpp"
#include "web_update/signature.hpp"
#include "web_update/web_updates.hpp"

namespace corvane::web_update {

namespace {

namespace fs = std::filesystem;

// Header values must be visible ASCII or tab.
bool is_visible_ascii(std::string_view value) {
  return std::ranges::all_of(value, [](char c) { return c == '\t' || (c >= 32 && c <= 126); });
}

std::expected<std::string_view, std::string> header(const std::optional<std::string>& value,
                                                    std::string_view name) {
  if (!value || !is_visible_ascii(*value)) return std::unexpected("missing " + std::string(name));
  return std::string_view(*value);
}

// Unsigned 32-bit decimal with an optional leading plus sign.
std::optional<std::uint32_t> parse_api_level(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::expected<std::string, std::string> WebUpdates::install(const InstallRequest& request,
                                                            std::string_view updater_public_key) {
  const auto version = header(request.version, "x-version");
  if (!version) return std::unexpected(version.error());
  const auto signature = header(request.signature, "x-signature");
  if (!signature) return std::unexpected(signature.error());
  const auto native_api = header(request.native_api, "x-native-api");
  if (!native_api) return std::unexpected(native_api.error());

  if (parse_api_level(*native_api) != NATIVE_API) {
    return std::unexpected("this update needs a newer app version");
  }
  const auto parsed = Version::parse(*version);
  if (!parsed) {
    return std::unexpected("invalid version " + std::string(*version) + ": " + parsed.error());
  }
  const auto current = Version::parse(current_web_version());
  if (!current) return std::unexpected(current.error());
  if (!(*parsed > *current)) {
    return std::unexpected(std::string(*version) + " is not newer than " + current->to_string());
  }
  {
    std::lock_guard lock(state_mutex_);
    if (std::ranges::find(state_.bad, *version) != state_.bad.end()) {
      return std::unexpected(std::string(*version) + " failed to start before");
    }
  }
  if (!request.raw_body) return std::unexpected("expected the bundle as raw bytes");
  if (auto ok = verify_bundle_signature(request.body, *signature, *version, updater_public_key);
      !ok) {
    return std::unexpected(ok.error());
  }

  const std::string name(*version);
  const fs::path staging = dir_ / (name + std::string(kPartialSuffix));
  const fs::path final_dir = bundle_dir(name);
  remove_tree_quietly(staging);

  if (auto ok = extract_bundle(request.body, staging); !ok) {
    remove_tree_quietly(staging);
    return std::unexpected(ok.error());
  }
  std::error_code ec;
  if (!fs::is_regular_file(staging / "index.html", ec)) {
    remove_tree_quietly(staging);
    return std::unexpected("the bundle has no index.html");
  }
  // Replaces any manifest the archive carried.
  if (auto ok =
          write_text_file(staging / kBundleMetaFileName, serialize_bundle_meta({name, NATIVE_API}));
      !ok) {
    return std::unexpected(ok.error());
  }
  remove_tree_quietly(final_dir);
  fs::rename(staging, final_dir, ec);
  if (ec) return std::unexpected(ec.message());

  {
    std::lock_guard lock(state_mutex_);
    state_.staged = name;
  }
  save();
  cleanup();
  return name;
}

}  // namespace corvane::web_update
