#include "shell/commands/command_context.hpp"

namespace corvane::shell {

void add_all_commands(bridge::Dispatcher& d, CommandContext& ctx) {
  add_own_commands(d, ctx);
  add_app_update_commands(d, ctx);
  add_web_update_commands(d, ctx);
  add_window_commands(d, ctx);
  add_dialog_commands(d, ctx);
  add_fs_commands(d, ctx);
  add_opener_commands(d, ctx);
  add_framework_commands(d, ctx);
}

}  // namespace corvane::shell
