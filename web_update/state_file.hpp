// The persisted records of the updates directory: state.json and each bundle's
// .corvane-bundle.json.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::web_update {

inline constexpr std::string_view kStateFileName = "state.json";
inline constexpr std::string_view kStateTempFileName = "state.json.tmp";
inline constexpr std::string_view kBundleMetaFileName = ".corvane-bundle.json";
inline constexpr std::string_view kPartialSuffix = ".partial";

struct StateFile {
  std::optional<std::string> active;  // empty: the built-in page
  bool confirmed = false;
  std::uint32_t launches = 0;
  std::optional<std::string> staged;
  std::vector<std::string> bad;  // rolled-back versions; grows only

  bool operator==(const StateFile&) const = default;
};

// Reads state.json text. Anything but a well-formed record (duplicate key, wrong type,
// trailing bytes, missing `confirmed`/`launches`) gives nothing; callers use the default.
std::optional<StateFile> parse_state(std::string_view text);
// The stored form: two-space indentation, keys in a fixed order, all five always present.
std::string serialize_state(const StateFile& state);
// Reads the file at `path`; unreadable or invalid gives the default state.
StateFile read_state_file(const std::filesystem::path& path);

struct BundleMeta {
  std::string version;
  std::uint32_t native_api = 0;

  bool operator==(const BundleMeta&) const = default;
};

std::optional<BundleMeta> parse_bundle_meta(std::string_view text);
// Compact one-line JSON, `version` then `native_api`.
std::string serialize_bundle_meta(const BundleMeta& meta);
std::optional<BundleMeta> read_bundle_meta(const std::filesystem::path& bundle_dir);

}  // namespace corvane::web_update
