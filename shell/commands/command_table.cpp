#include "shell/commands/command_table.hpp"

#include <vector>

#include "app_update/commands.hpp"

namespace corvane::shell {

namespace {

using bridge::CommandInfo;
using bridge::Runs;

std::vector<CommandInfo> rows() {
  std::vector<CommandInfo> r{
      // The program's own commands that belong to the shell and to the web-update manager.
      CommandInfo::own("app_restart"),
      CommandInfo::own("export_pdf"),
      CommandInfo::own("web_update_status"),
      CommandInfo::own("web_update_confirm"),
      CommandInfo::own("web_update_install"),
      CommandInfo::own("web_update_apply"),
      CommandInfo::own("web_update_reset"),

      // The main window's capability. Window control of the calling window, plus its
      // read-only queries.
      CommandInfo::granted("window:minimize"),
      CommandInfo::granted("window:toggle_maximize"),
      CommandInfo::granted("window:close"),
      CommandInfo::granted("window:start_dragging"),
      CommandInfo::granted("window:is_maximized"),
      CommandInfo::granted("window:is_minimized"),
      CommandInfo::granted("window:is_fullscreen"),
      CommandInfo::granted("window:is_focused"),
      CommandInfo::granted("window:is_visible"),
      CommandInfo::granted("window:inner_size"),
      CommandInfo::granted("window:outer_size"),
      CommandInfo::granted("window:inner_position"),
      CommandInfo::granted("window:outer_position"),
      CommandInfo::granted("window:scale_factor"),
      CommandInfo::granted("window:current_monitor"),
      CommandInfo::granted("window:title"),
      CommandInfo::granted("window:theme"),
      // Dialogs: open and save, not the message dialog.
      CommandInfo::granted("dialog:open"),
      CommandInfo::granted("dialog:save"),
      // File system, limited by the file scope.
      CommandInfo::granted("fs:exists"),
      CommandInfo::granted("fs:open"),
      CommandInfo::granted("fs:stat"),
      CommandInfo::granted("fs:write"),
      CommandInfo::granted("fs:write_file"),
      // Opener, limited to http, https, mailto and tel URLs.
      CommandInfo::granted("opener:open_url"),
      CommandInfo::granted("opener:reveal_item_in_dir"),
      // Framework defaults.
      CommandInfo::granted("path:download_dir"),
      CommandInfo::granted("app:info"),
      CommandInfo::granted("event:listen"),
      CommandInfo::granted("event:unlisten"),
      CommandInfo::granted("event:emit"),
      CommandInfo::granted("event:emit_to"),
      CommandInfo::granted("resources:close"),

      // Known to the framework and its facilities, outside the capability: the page gets
      // "not allowed by ACL" rather than "not found".
      CommandInfo::refused("window:set_title"),
      CommandInfo::refused("window:set_size"),
      CommandInfo::refused("window:set_position"),
      CommandInfo::refused("window:set_fullscreen"),
      CommandInfo::refused("window:set_always_on_top"),
      CommandInfo::refused("window:hide"),
      CommandInfo::refused("window:show"),
      CommandInfo::refused("window:maximize"),
      CommandInfo::refused("window:unmaximize"),
      CommandInfo::refused("window:destroy"),
      CommandInfo::refused("window:create"),
      CommandInfo::refused("dialog:message"),
      CommandInfo::refused("dialog:ask"),
      CommandInfo::refused("dialog:confirm"),
      CommandInfo::refused("fs:read_file"),
      CommandInfo::refused("fs:read_text_file"),
      CommandInfo::refused("fs:read"),
      CommandInfo::refused("fs:read_dir"),
      CommandInfo::refused("fs:remove"),
      CommandInfo::refused("fs:rename"),
      CommandInfo::refused("fs:mkdir"),
      CommandInfo::refused("fs:copy_file"),
      CommandInfo::refused("fs:truncate"),
      CommandInfo::refused("fs:watch"),
      CommandInfo::refused("opener:open_path"),
      // The page updates the application through app_update_check and app_update_install.
      CommandInfo::refused("updater:check"),
      CommandInfo::refused("updater:download"),
      CommandInfo::refused("updater:install"),
      CommandInfo::refused("updater:download_and_install"),
  };
  // The application-update commands wait on the network, so they run on the task pool.
  for (const app_update::Command& c : app_update::commands()) {
    r.push_back(CommandInfo::own(c.name, Runs::task_pool));
  }
  return r;
}

}  // namespace

const bridge::CommandTable& command_table() {
  static const bridge::CommandTable table(rows());
  return table;
}

}  // namespace corvane::shell
