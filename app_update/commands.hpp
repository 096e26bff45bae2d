// The application-update commands, app_update_check and app_update_install, in this module's
// own terms: a name and a body over the call's arguments. The host adapts each into its command
// table and bridge; both wait on the network, so the host runs them off its main thread.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app_update/updater.hpp"

namespace corvane::app_update {

// What the host hands over: its build configuration and how it starts an installer.
struct Settings {
  std::string updater_public_key;  // base64 of a minisign public-key file; empty: none
  std::string current_version;     // the running program's version
  HttpsOptions https;
  // Writes the verified installer out and starts it (passive, restarting the program when
  // done). On success the host is already ending the process.
  std::function<std::expected<void, std::string>(std::span<const std::uint8_t> installer)>
      start_installer;
};

// The call's named arguments as the host's bridge reads them: every failure is already the
// text the page sees.
class CallArgs {
 public:
  virtual ~CallArgs() = default;
  virtual std::expected<std::string, std::string> string(std::string_view key) const = 0;
  // A channel the page passed; messages sent into it reach the page in order. Callable from
  // any thread; a message that cannot be delivered is dropped.
  virtual std::expected<ProgressSink, std::string> channel(std::string_view key) const = 0;
};

// Success: the JSON value for the page (null for nothing), or no value at all when the process
// is ending and the page must get no reply. Failure: the page's text.
using Result = std::expected<std::optional<nlohmann::ordered_json>, std::string>;

struct Command {
  std::string_view name;
  Result (*run)(const Settings& settings, const CallArgs& args);
};

// Both commands, sorted by name.
std::span<const Command> commands();

}  // namespace corvane::app_update
