// Unpacking a bundle ZIP held in memory into a directory, under strict name and size rules.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "web_update/constants.hpp"

namespace corvane::web_update {

// The entry name as a path relative to the top, or nothing when it could leave the top
// (NUL, drive or UNC prefix, root, a `..` that climbs above the top). Both separators count.
std::optional<std::filesystem::path> enclosed_name(std::string_view name);

// Writes every entry of `bundle` under `target`. The unpacked total may not pass `limit`;
// no entry is ever read more than one byte past it, whatever sizes the archive declares.
std::expected<void, std::string> extract_bundle(std::span<const std::uint8_t> bundle,
                                                const std::filesystem::path& target,
                                                std::uint64_t limit = MAX_BUNDLE_BYTES);

}  // namespace corvane::web_update
