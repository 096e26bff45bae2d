// Routes the webview's requests for our custom schemes to their handlers and hands the
// answers back (WebResourceRequested with a deferral, so a handler may answer later).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "shell/platform/scheme.hpp"
#include "shell/platform/windows/com_support.hpp"

namespace corvane::shell::platform {

// "corvane://localhost/a/b?x#y" -> "/a/b" (still percent-encoded); "/" when there is none.
std::string scheme_request_path(std::string_view uri);

class SchemeRouter {
 public:
  SchemeRouter(ICoreWebView2Environment* env,
               const std::vector<std::pair<std::string, SchemeHandler>>& schemes);
  void attach(ICoreWebView2* view);

 private:
  HRESULT on_request(ICoreWebView2WebResourceRequestedEventArgs* args);

  ComPtr<ICoreWebView2Environment> env_;
  const std::vector<std::pair<std::string, SchemeHandler>>& schemes_;
};

}  // namespace corvane::shell::platform
