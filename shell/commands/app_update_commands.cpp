// The application-update commands live in app_update/, in that module's own terms; here they
// are bridged: their arguments are read with the bridge's texts, their progress goes into the
// page's channel, and the command table runs them on the task pool.
#include <memory>

#include "app_update/commands.hpp"
#include "shell/commands/command_context.hpp"

namespace corvane::shell {

namespace {

class BridgeArgs final : public app_update::CallArgs {
 public:
  BridgeArgs(const Invocation& call, bridge::Channels& channels)
      : args_(call), channels_(channels) {}

  std::expected<std::string, std::string> string(std::string_view key) const override {
    return args_.string(key);
  }

  std::expected<app_update::ProgressSink, std::string> channel(
      std::string_view key) const override {
    auto channel = args_.channel(key);
    if (!channel) return std::unexpected(channel.error());
    return [&channels = channels_, channel = *channel](const nlohmann::ordered_json& message) {
      channels.send(channel, message);
    };
  }

 private:
  Args args_;
  bridge::Channels& channels_;
};

}  // namespace

void add_app_update_commands(bridge::Dispatcher& d, CommandContext& ctx) {
  const auto settings = std::make_shared<const app_update::Settings>(ctx.config.updater_public_key);
  for (const app_update::Command& command : app_update::commands()) {
    d.add(command.name, answering([&ctx, settings, run = command.run](Invocation& call) -> Reply {
            return run(*settings, BridgeArgs(call, ctx.channels));
          }));
  }
}

}  // namespace corvane::shell
