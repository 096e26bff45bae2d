// The one interface between the shell and the platform's window and webview.
// Everything platform-specific lives under shell/platform/<os>/ behind these declarations.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/app_config.hpp"
#include "shell/page_server.hpp"

namespace corvane::shell::platform {

struct SchemeRequest {
  std::string method;
  std::string uri;
  std::string path;  // URL path, still percent-encoded
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;
};

using SchemeHandler = std::function<PageResponse(const SchemeRequest&)>;

struct HostOptions {
  WindowConfig window;
  std::string start_url;
  // Where the webview keeps local storage, cache and cookies; unset = the platform default.
  std::optional<std::filesystem::path> webview_data_dir;
  // Lets a WebDriver session take control of the main window (test runs only).
  bool automation = false;
  // Custom URL schemes, each registered as secure and CORS-enabled.
  std::vector<std::pair<std::string, SchemeHandler>> schemes;
};

// Creates the main window and runs the event loop until it closes. Returns the exit code.
int run(const HostOptions& options);

}  // namespace corvane::shell::platform
