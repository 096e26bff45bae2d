// The program's command table: every command the page can name, with the thread it runs on,
// where it comes from and whether the main window may call it. The bodies are registered by the
// command files (add_*_commands); the dispatcher checks at start-up that both agree.
#pragma once

#include "shell/bridge/command_table.hpp"

namespace corvane::shell {

const bridge::CommandTable& command_table();

}  // namespace corvane::shell
