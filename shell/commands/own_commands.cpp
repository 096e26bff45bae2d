// The program's own commands that belong to the shell: app_restart, export_pdf, and the two
// application-update commands.
#include <atomic>

#include "shell/commands/command_context.hpp"

namespace corvane::shell {

namespace {

// Application updates need the updater facility's public key; without one configured no
// update can be verified, so both commands say so.
Reply app_update_unavailable(const AppConfig& config, std::string_view endpoint) {
  if (config.updater_public_key.empty()) {
    return std::unexpected(std::string("no updater public key configured"));
  }
  return std::unexpected("application updates are not available from " + std::string(endpoint));
}

}  // namespace

void add_own_commands(bridge::Dispatcher& d, CommandContext& ctx) {
  d.add("app_restart", Command{Runs::main_thread, Origin::own, [&ctx](Invocation&, Responder) {
                                 // A second call while the first is under way is never answered.
                                 static std::atomic<bool> restarting{false};
                                 if (restarting.exchange(true)) return;
                                 ctx.open_files.close_all();
                                 if (platform::Desktop::spawn_self(ctx.argv)) {
                                   platform::quit(0);
                                 } else {
                                   // Starting the new process failed: end anyway, as a restart
                                   // would.
                                   platform::quit(1);
                                 }
                               }});

  d.add("export_pdf", own_command([&ctx](Invocation& call) -> Reply {
          if (ctx.window == nullptr) {
            return std::unexpected(std::string("current webview is not a WebviewWindow"));
          }
          // The path is accepted for the page's sake but never used.
          if (auto path = Args(call).string_or_null("path"); !path) {
            return std::unexpected(path.error());
          }
          if (auto printed = ctx.window->print_page(); !printed) {
            return std::unexpected(printed.error());
          }
          return "printDialog";
        }));

  d.add("app_update_check",
        Command{Runs::task_pool, Origin::own, bridge::answering([&ctx](Invocation& call) -> Reply {
                  auto endpoint = Args(call).string("endpoint");
                  if (!endpoint) return std::unexpected(endpoint.error());
                  return app_update_unavailable(ctx.config, *endpoint);
                })});

  d.add("app_update_install",
        Command{Runs::task_pool, Origin::own, bridge::answering([&ctx](Invocation& call) -> Reply {
                  const Args args(call);
                  auto endpoint = args.string("endpoint");
                  if (!endpoint) return std::unexpected(endpoint.error());
                  auto progress = args.channel("onProgress");
                  if (!progress) return std::unexpected(progress.error());
                  return app_update_unavailable(ctx.config, *endpoint);
                })});
}

}  // namespace corvane::shell
