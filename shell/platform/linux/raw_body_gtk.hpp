#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>

#include "shell/platform/scheme.hpp"

namespace corvane::shell::platform {

// "scheme://host[:port]" of the document the view shows now; the page cannot choose it.
std::string origin_of(WebKitWebView* view);

// Loads the web-process extension from `folder` (when it is there) so that byte bodies of
// bridge calls arrive in memory files; `page_origin` is where the extension may act.
void load_raw_body_extension(WebKitWebContext* context, const std::filesystem::path& folder,
                             const std::string& page_origin);

// Serves the extension's hand-overs from `view` through `handler` as POSTs to `scheme`.
void accept_raw_bodies(WebKitWebView* view, const std::string& scheme,
                       const SchemeHandler* handler);

}  // namespace corvane::shell::platform
