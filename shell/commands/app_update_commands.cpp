// The application-update commands live in app_update/, in that module's own terms; here they
// are bridged: their arguments are read with the bridge's texts, their progress goes into the
// page's channel, the platform starts the installer, and the command table runs them on the
// task pool.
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

// Starts the installer; once it runs, the program leaves its event loop with code 0 so that
// the installer can replace it. Open files are closed first, as for a restart.
std::expected<void, std::string> start_installer_and_exit(CommandContext& ctx,
                                                          std::span<const std::uint8_t> installer) {
  if (auto started = platform::Desktop::start_installer(installer); !started) return started;
  if (ctx.window == nullptr) {
    return std::unexpected(std::string("the installer started but the program has no window"));
  }
  (void)ctx.window->post_to_main([&ctx] {
    ctx.open_files.close_all();
    platform::quit(0);
  });
  return {};
}

}  // namespace

void add_app_update_commands(bridge::Dispatcher& d, CommandContext& ctx) {
  auto settings = std::make_shared<app_update::Settings>();
  settings->updater_public_key = ctx.config.updater_public_key;
  settings->current_version = ctx.config.version;
  settings->https.ca_file = ctx.config.updater_ca_file;
  settings->start_installer = [&ctx](std::span<const std::uint8_t> installer) {
    return start_installer_and_exit(ctx, installer);
  };
  for (const app_update::Command& command : app_update::commands()) {
    d.add(command.name, [&ctx, settings, run = command.run](Invocation& call, Responder respond) {
      const app_update::Result result = run(*settings, BridgeArgs(call, ctx.channels));
      if (!result) return respond(std::unexpected(result.error()));
      // No value: the installer runs and the process is ending; the page gets no reply.
      if (*result) respond(**result);
    });
  }
}

}  // namespace corvane::shell
