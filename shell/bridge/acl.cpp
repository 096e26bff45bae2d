#include "shell/bridge/acl.hpp"

namespace corvane::shell::bridge {

Acl main_window_capability() {
  return Acl({
      // Window control of the calling window, plus its read-only queries.
      "window:minimize",
      "window:toggle_maximize",
      "window:close",
      "window:start_dragging",
      "window:is_maximized",
      "window:is_minimized",
      "window:is_fullscreen",
      "window:is_focused",
      "window:is_visible",
      "window:inner_size",
      "window:outer_size",
      "window:inner_position",
      "window:outer_position",
      "window:scale_factor",
      "window:current_monitor",
      "window:title",
      "window:theme",
      // Dialogs: open and save, not the message dialog.
      "dialog:open",
      "dialog:save",
      // File system, limited by the file scope.
      "fs:exists",
      "fs:open",
      "fs:stat",
      "fs:write",
      "fs:write_file",
      // Opener, limited to http, https, mailto and tel URLs.
      "opener:open_url",
      "opener:reveal_item_in_dir",
      // Framework defaults.
      "path:download_dir",
      "app:info",
      "event:listen",
      "event:unlisten",
      "event:emit",
      "event:emit_to",
      "resources:close",
  });
}

}  // namespace corvane::shell::bridge
