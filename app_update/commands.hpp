// The application-update commands, app_update_check and app_update_install, in this module's
// own terms: a name and a body over the call's arguments. The host adapts each into its command
// table and bridge; both wait on the network, so the host runs them off its main thread.
#pragma once

#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

namespace corvane::app_update {

// What the host hands over from its build configuration.
struct Settings {
  std::string updater_public_key;  // base64 of a minisign public-key file; empty: none
};

// Sends one progress message to the page. Callable from any thread.
using ProgressSink = std::function<void(const nlohmann::ordered_json& message)>;

// The call's named arguments as the host's bridge reads them: every failure is already the
// text the page sees.
class CallArgs {
 public:
  virtual ~CallArgs() = default;
  virtual std::expected<std::string, std::string> string(std::string_view key) const = 0;
  // A channel the page passed; messages sent into it reach the page in order.
  virtual std::expected<ProgressSink, std::string> channel(std::string_view key) const = 0;
};

// Success: the JSON value for the page (null for nothing). Failure: the page's text.
using Result = std::expected<nlohmann::ordered_json, std::string>;

struct Command {
  std::string_view name;
  Result (*run)(const Settings& settings, const CallArgs& args);
};

// Both commands, sorted by name.
std::span<const Command> commands();

}  // namespace corvane::app_update
