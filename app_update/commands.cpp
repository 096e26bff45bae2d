#include "app_update/commands.hpp"

#include <array>

namespace corvane::app_update {

namespace {

// Application updates need the updater's public key; without one configured no update can be
// verified, so both commands say so.
Result unavailable(const Settings& settings, std::string_view endpoint) {
  if (settings.updater_public_key.empty()) {
    return std::unexpected(std::string("no updater public key configured"));
  }
  return std::unexpected("application updates are not available from " + std::string(endpoint));
}

Result check(const Settings& settings, const CallArgs& args) {
  auto endpoint = args.string("endpoint");
  if (!endpoint) return std::unexpected(endpoint.error());
  return unavailable(settings, *endpoint);
}

Result install(const Settings& settings, const CallArgs& args) {
  auto endpoint = args.string("endpoint");
  if (!endpoint) return std::unexpected(endpoint.error());
  auto progress = args.channel("onProgress");
  if (!progress) return std::unexpected(progress.error());
  return unavailable(settings, *endpoint);
}

constexpr std::array kCommands{
    Command{"app_update_check", check},
    Command{"app_update_install", install},
};

}  // namespace

std::span<const Command> commands() {
  return kCommands;
}

}  // namespace corvane::app_update
