// What command bodies may reach: the window, the web-update manager, the file scope, page
// channels and events, the configuration. Built once at start-up; lives until exit.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/app_config.hpp"
#include "shell/bridge/args.hpp"
#include "shell/bridge/channels.hpp"
#include "shell/bridge/dispatcher.hpp"
#include "shell/commands/open_files.hpp"
#include "shell/fs_scope/file_scope.hpp"
#include "shell/platform/host.hpp"
#include "web_update/web_updates.hpp"

namespace corvane::shell {

// The command files speak the bridge's vocabulary.
using bridge::answering;
using bridge::Args;
using bridge::Invocation;
using bridge::Reply;
using bridge::Responder;

struct CommandContext {
  const AppConfig& config;
  std::shared_ptr<web_update::WebUpdates> updates;
  FileScope& scope;
  bridge::Channels& channels;
  bridge::EventHub& events;
  OpenFiles& open_files;
  bool dev = false;                    // a development build whose page comes from a dev server
  std::vector<std::string> argv;       // the process's arguments, for a restart
  platform::Window* window = nullptr;  // set by the setup step
};

// Registration of the bodies of the command table's entries, one group per file.
void add_own_commands(bridge::Dispatcher& d, CommandContext& ctx);
void add_app_update_commands(bridge::Dispatcher& d, CommandContext& ctx);
void add_web_update_commands(bridge::Dispatcher& d, CommandContext& ctx);
void add_window_commands(bridge::Dispatcher& d, CommandContext& ctx);
void add_dialog_commands(bridge::Dispatcher& d, CommandContext& ctx);
void add_fs_commands(bridge::Dispatcher& d, CommandContext& ctx);
void add_opener_commands(bridge::Dispatcher& d, CommandContext& ctx);
void add_framework_commands(bridge::Dispatcher& d, CommandContext& ctx);
// Every group above.
void add_all_commands(bridge::Dispatcher& d, CommandContext& ctx);

}  // namespace corvane::shell
