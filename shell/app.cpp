#include "shell/app.hpp"

#include <cstdio>
#include <string_view>

#include "shell/app_config.hpp"
#include "shell/page_server.hpp"
#include "shell/page_table.hpp"
#include "shell/platform/host.hpp"

namespace corvane::shell {

int run_app(int argc, char** argv, const PageTable& builtin_page) {
  const AppConfig config = build_app_config();
  if (config.windows.empty()) {
    std::fputs("Failed to setup app: error encountered during setup hook: no window configured\n",
               stderr);
    return 1;
  }

  platform::HostOptions options;
  options.window = config.windows.front();
  options.start_url = "corvane://localhost/" + options.window.document;
  // The only argument the shell understands: WebKitWebDriver passes it when a test drives
  // the window.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--automation") options.automation = true;
  }

  const PageTable& table = builtin_page;
  PageSource source = [&table](std::string_view path) { return table.get(path); };
  const std::string csp = config.content_security_policy;
  options.schemes.emplace_back("corvane", [source, csp](const platform::SchemeRequest& r) {
    return serve_page(source, r.path, csp);
  });
  return platform::run(options);
}

}  // namespace corvane::shell
