#include "shell/bridge/args.hpp"

#include "shell/bridge/framework_errors.hpp"

namespace corvane::shell::bridge {

namespace {

// How a JSON value is described in "invalid type" reasons.
std::string describe(const nlohmann::ordered_json& v) {
  switch (v.type()) {
    case nlohmann::ordered_json::value_t::null:
      return "null";
    case nlohmann::ordered_json::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case nlohmann::ordered_json::value_t::number_integer:
    case nlohmann::ordered_json::value_t::number_unsigned:
    case nlohmann::ordered_json::value_t::number_float:
      return "number `" + v.dump() + "`";
    case nlohmann::ordered_json::value_t::string:
      return "string " + v.dump();
    case nlohmann::ordered_json::value_t::array:
      return "array";
    case nlohmann::ordered_json::value_t::object:
      return "object";
    default:
      return "value";
  }
}

constexpr std::string_view kChannelKey = "__corvaneChannel";

}  // namespace

std::string Args::invalid(std::string_view key, std::string_view expected,
                          const nlohmann::ordered_json& got) const {
  return invalid_args(key, call_.command,
                      "invalid type: " + describe(got) + ", expected " + std::string(expected));
}

std::expected<const nlohmann::ordered_json*, std::string> Args::required(
    std::string_view key) const {
  if (!call_.raw && call_.args.is_object()) {
    auto it = call_.args.find(key);
    if (it != call_.args.end()) return &*it;
  }
  return std::unexpected(missing_required_key(call_.command, key));
}

std::expected<std::string, std::string> Args::string(std::string_view key) const {
  auto v = required(key);
  if (!v) return std::unexpected(v.error());
  if (!(*v)->is_string()) return std::unexpected(invalid(key, "a string", **v));
  return (*v)->get<std::string>();
}

std::expected<std::optional<std::string>, std::string> Args::string_or_null(
    std::string_view key) const {
  const nlohmann::ordered_json v = value(key);
  if (v.is_null()) return std::optional<std::string>{};
  if (!v.is_string()) return std::unexpected(invalid(key, "a string or null", v));
  return std::optional<std::string>(v.get<std::string>());
}

std::expected<bool, std::string> Args::boolean_or(std::string_view key, bool fallback) const {
  const nlohmann::ordered_json v = value(key);
  if (v.is_null()) return fallback;
  if (!v.is_boolean()) return std::unexpected(invalid(key, "a boolean", v));
  return v.get<bool>();
}

std::expected<std::uint64_t, std::string> Args::unsigned_integer(std::string_view key) const {
  auto v = required(key);
  if (!v) return std::unexpected(v.error());
  if (!(*v)->is_number_unsigned() &&
      !((*v)->is_number_integer() && (*v)->get<std::int64_t>() >= 0)) {
    return std::unexpected(invalid(key, "a non-negative integer", **v));
  }
  return (*v)->get<std::uint64_t>();
}

std::expected<ChannelRef, std::string> Args::channel(std::string_view key) const {
  auto v = required(key);
  if (!v) return std::unexpected(v.error());
  const nlohmann::ordered_json& j = **v;
  if (j.is_object()) {
    auto it = j.find(kChannelKey);
    if (it != j.end() && it->is_number_unsigned()) return ChannelRef{it->get<std::uint64_t>()};
  }
  return std::unexpected(invalid(key, "a channel", j));
}

nlohmann::ordered_json Args::value(std::string_view key) const {
  if (call_.raw || !call_.args.is_object()) return nullptr;
  auto it = call_.args.find(key);
  return it == call_.args.end() ? nlohmann::ordered_json(nullptr) : *it;
}

}  // namespace corvane::shell::bridge
