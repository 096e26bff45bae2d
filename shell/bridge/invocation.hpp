// One call from the page through the bridge, and the single reply it gets.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/byte_body.hpp"

namespace corvane::shell::bridge {

struct Invocation {
  std::string command;
  // True when the page sent bytes (a Uint8Array or ArrayBuffer) instead of a JSON object.
  bool raw = false;
  nlohmann::ordered_json args = nlohmann::ordered_json::object();  // the argument object when !raw
  ByteBody body;                                                   // the bytes when raw
  // Request headers with lower-case names, as the page's `headers` option gave them.
  std::vector<std::pair<std::string, std::string>> headers;

  std::optional<std::string> header(std::string_view lower_case_name) const {
    for (const auto& [name, value] : headers) {
      if (name == lower_case_name) return value;
    }
    return std::nullopt;
  }
};

// Success: any JSON value (null for "nothing"). Failure: the exact text the page sees.
using Reply = std::expected<nlohmann::ordered_json, std::string>;

// Delivers the reply of one invocation. Called at most once, on the main thread; a responder
// that is dropped without being called leaves the page's promise pending (app_restart).
using Responder = std::function<void(Reply)>;

}  // namespace corvane::shell::bridge
