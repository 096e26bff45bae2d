// The program's own commands that belong to the shell: app_restart and export_pdf.
#include <atomic>

#include "shell/commands/command_context.hpp"

namespace corvane::shell {

void add_own_commands(bridge::Dispatcher& d, CommandContext& ctx) {
  d.add("app_restart", [&ctx](Invocation&, Responder) {
    // A second call while the first is under way is never answered.
    static std::atomic<bool> restarting{false};
    if (restarting.exchange(true)) return;
    ctx.open_files.close_all();
    if (platform::Desktop::spawn_self(ctx.argv)) {
      platform::quit(0);
    } else {
      // Starting the new process failed: end anyway, as a restart would.
      platform::quit(1);
    }
  });

  d.add("export_pdf", answering([&ctx](Invocation& call) -> Reply {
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
}

}  // namespace corvane::shell
