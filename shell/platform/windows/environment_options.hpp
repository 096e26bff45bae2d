// The options the WebView2 environment is created with: our custom schemes, registered as
// secure, with an authority component and reachable from the page origin.
#pragma once

#include <string>
#include <vector>

#include "shell/platform/windows/com_support.hpp"

namespace corvane::shell::platform {

ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(
    const std::vector<std::wstring>& schemes, const std::wstring& allowed_origin);

}  // namespace corvane::shell::platform
