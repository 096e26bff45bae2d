#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/platform/host.hpp"

namespace corvane::shell::platform {

// Answers the web-process extension's asset requests from `view` through `read`, while the
// view shows a document of `page_origin`; anything else is refused.
void serve_page_assets(WebKitWebView* view, const std::string& page_origin,
                       const PageAssetReader* read);

}  // namespace corvane::shell::platform
