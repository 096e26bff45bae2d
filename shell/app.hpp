#pragma once

#include "shell/page_table.hpp"

namespace corvane::shell {

// Start-up: configuration, data layout, page server, main window, event loop.
// Returns the process exit code.
int run_app(int argc, char** argv, const PageTable& builtin_page);

}  // namespace corvane::shell
