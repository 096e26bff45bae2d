#include <gtest/gtest.h>

#include "shell/commands/url_scope.hpp"

TEST(OpenerScope, OnlyHttpHttpsMailtoAndTel) {
  for (const char* url : {"http://example.com", "https://x.example/a?b=c", "HTTPS://X.EXAMPLE/",
                          "mailto:someone@example.com", "tel:+861234"}) {
    EXPECT_TRUE(corvane::shell::opener_allows_url(url)) << url;
  }
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x.example",
                          "https:", "corvane://localhost/", "https://x.example/a b",
                          "https://x.example/\n--flag", "", "httpsx://y"}) {
    EXPECT_FALSE(corvane::shell::opener_allows_url(url)) << url;
  }
}
