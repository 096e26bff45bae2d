// Semantic versions (semver 2.0.0): parsing, canonical printing and precedence. Build
// metadata, which semver ignores for precedence, breaks ties last so the order is total.
#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::web_update {

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;    // dot-separated pre-release identifiers
  std::vector<std::string> build;  // dot-separated build identifiers

  static std::expected<Version, std::string> parse(std::string_view text);
  std::string to_string() const;

  friend std::strong_ordering operator<=>(const Version& a, const Version& b);
  friend bool operator==(const Version& a, const Version& b) { return (a <=> b) == 0; }
};

// True when both texts parse and `candidate` is strictly greater than `base`.
bool is_newer(std::string_view candidate, std::string_view base);

}  // namespace corvane::web_update
