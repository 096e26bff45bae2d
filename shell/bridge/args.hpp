// Typed reads of a command's named arguments. Every failure is already the page's text, so a
// command body can `return std::unexpected(result.error())` without rewording.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "shell/bridge/invocation.hpp"

namespace corvane::shell::bridge {

// A channel the page created with `new Channel(...)`; it crosses the bridge as its id.
struct ChannelRef {
  std::uint64_t id = 0;
};

class Args {
 public:
  explicit Args(const Invocation& call) : call_(call) {}

  std::expected<std::string, std::string> string(std::string_view key) const;
  // Absent and null both read as nothing; any other non-string is an error.
  std::expected<std::optional<std::string>, std::string> string_or_null(std::string_view key) const;
  std::expected<bool, std::string> boolean_or(std::string_view key, bool fallback) const;
  std::expected<std::uint64_t, std::string> unsigned_integer(std::string_view key) const;
  std::expected<ChannelRef, std::string> channel(std::string_view key) const;
  // Any JSON value; absent reads as null.
  nlohmann::ordered_json value(std::string_view key) const;

 private:
  // The value under `key`; an error when it is absent (or when the call carried raw bytes).
  std::expected<const nlohmann::ordered_json*, std::string> required(std::string_view key) const;
  std::string invalid(std::string_view key, std::string_view expected,
                      const nlohmann::ordered_json& got) const;

  const Invocation& call_;
};

}  // namespace corvane::shell::bridge
