#pragma once

#include <webkit2/webkit2.h>

#include "shell/platform/scheme.hpp"

namespace corvane::shell::platform {

// Registers `scheme` on `context` (secure, CORS-enabled) and answers its requests through
// `handler`, which may finish them later. `main_view` marks requests from the main window.
void register_scheme(WebKitWebContext* context, const std::string& scheme,
                     const SchemeHandler* handler, WebKitWebView* const* main_view);

}  // namespace corvane::shell::platform
