// A request to one of the custom URL schemes (the page origin or the bridge).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shell/byte_body.hpp"
#include "shell/page_server.hpp"

namespace corvane::shell::platform {

struct SchemeRequest {
  std::string method;
  std::string uri;
  std::string path;  // URL path, still percent-encoded
  std::vector<std::pair<std::string, std::string>> headers;
  ByteBody body;
  // True when the request came from the main window's own web view.
  bool from_main_view = false;
};

// Finishes one request; call exactly once, on the main thread (later is fine). Dropping it
// unanswered leaves the page's request pending.
using SchemeResponder = std::function<void(PageResponse)>;
using SchemeHandler = std::function<void(SchemeRequest, SchemeResponder)>;

}  // namespace corvane::shell::platform
