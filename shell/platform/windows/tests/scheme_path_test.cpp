/*
 * Checks scheme_request_path against a table of whole URIs and the paths expected from them, with
 * percent-escapes left as they are.
 */
#include <gtest/gtest.h>

#include "shell/platform/windows/scheme_webview2.hpp"

namespace corvane::shell::platform {
namespace {

TEST(SchemeRequestPath, TakesThePathWithoutQueryOrFragment) {
  const std::pair<const char*, const char*> cases[] = {
      {"corvane://localhost/index.html", "/index.html"},
      {"corvane://localhost/assets/a%20b.js?v=2", "/assets/a%20b.js"},
      {"corvane://localhost/#/jobs", "/"},
      {"corvane://localhost", "/"},
      {"ipc://localhost/web_update_install", "/web_update_install"},
  };
  // The URI is printed on a mismatch, since one loop runs the whole table.
  for (const auto& [uri, path] : cases) EXPECT_EQ(scheme_request_path(uri), path) << uri;
}

}  // namespace
}  // namespace corvane::shell::platform
