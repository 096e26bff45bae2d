#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shell/page_server.hpp"
#include "web_update/tests/memory_assets.hpp"

using corvane::shell::PagePolicy;
using corvane::shell::PageResponse;
using corvane::shell::percent_decode;
using corvane::shell::read_page_asset;
using corvane::shell::serve_page;
using corvane::shell::with_script_hashes;
using corvane::web_update::testing::MemoryAssets;

namespace {

MemoryAssets source_of(std::map<std::string, std::string, std::less<>> files) {
  return MemoryAssets(std::move(files));
}

std::string body(const PageResponse& r) {
  return {r.body.begin(), r.body.end()};
}

std::string header(const PageResponse& r, std::string_view name) {
  for (const auto& [n, v] : r.headers) {
    if (n == name) return v;
  }
  return {};
}

}  // namespace

TEST(PageServer, LooksUpPathThenHtmlThenFolderIndexThenRootIndex) {
  const auto src = source_of({{"index.html", "root"},
                              {"about.html", "about"},
                              {"docs/index.html", "docs"},
                              {"assets/app.js", "js"},
                              {"a b.txt", "spaced"}});
  struct Case {
    std::string_view uri;
    std::string_view body;
    std::string_view type;
  };
  for (const Case& c :
       {Case{"/", "root", "text/html; charset=utf-8"}, Case{"", "root", "text/html; charset=utf-8"},
        Case{"/about", "about", "text/html; charset=utf-8"},
        Case{"/docs/", "docs", "text/html; charset=utf-8"},
        Case{"/assets/app.js", "js", "text/javascript; charset=utf-8"},
        Case{"/a%20b.txt", "spaced", "text/plain; charset=utf-8"},
        Case{"/jobs/42", "root", "text/html; charset=utf-8"}}) {
    const auto r = serve_page(src, c.uri, {"csp", {}});
    EXPECT_EQ(r.status, 200) << c.uri;
    EXPECT_EQ(body(r), c.body) << c.uri;
    EXPECT_EQ(r.content_type, c.type) << c.uri;
  }
}

TEST(PageServer, HtmlAnswersCarryThePolicyWithTheirScriptHashesAndNothingIsCached) {
  const auto src = source_of(
      {{"index.html", "<p>"}, {"about.html", "<p>"}, {"app.wasm", "\0asm"}, {"app.js", "1"}});
  std::vector<std::string> asked;
  const PagePolicy policy{"default-src 'self'; script-src 'self'",
                          [&asked](std::string_view key) -> std::string_view {
                            asked.emplace_back(key);
                            return key == "index.html" ? "'sha256-AAAA' 'sha256-BBBB'" : "";
                          }};
  struct Case {
    std::string_view uri;
    std::string_view policy;
  };
  for (const Case& c : {
           Case{"/", "default-src 'self'; script-src 'self' 'sha256-AAAA' 'sha256-BBBB'"},
           // A client-side route is answered by index.html, and so gets its hashes.
           Case{"/jobs/42", "default-src 'self'; script-src 'self' 'sha256-AAAA' 'sha256-BBBB'"},
           Case{"/about", "default-src 'self'; script-src 'self'"},
           Case{"/app.wasm", ""},
           Case{"/app.js", ""},
       }) {
    const auto r = serve_page(src, c.uri, policy);
    EXPECT_EQ(header(r, "Content-Security-Policy"), c.policy) << c.uri;
    EXPECT_EQ(header(r, "Cache-Control"), "no-store") << c.uri;
  }
  // Only HTML answers ask for hashes, each by the key that answered.
  EXPECT_EQ(asked, (std::vector<std::string>{"index.html", "index.html", "about.html"}));
}

TEST(PageServer, ScriptHashesGoIntoTheScriptSrcDirectiveOnly) {
  struct Case {
    std::string_view policy;
    std::string_view hashes;
    std::string_view expected;
  };
  for (const Case& c : {
           Case{"script-src 'self'; style-src 'self'", "'sha256-A'",
                "script-src 'self' 'sha256-A'; style-src 'self'"},
           Case{"default-src 'self'; script-src 'self' 'wasm-unsafe-eval' ", "'sha256-A'",
                "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'sha256-A' "},
           Case{"script-src-elem 'self'; script-src 'none'", "'sha256-A'",
                "script-src-elem 'self'; script-src 'none' 'sha256-A'"},
           Case{"default-src 'self'", "'sha256-A'", "default-src 'self'"},
           Case{"script-src 'self'", "", "script-src 'self'"},
       }) {
    EXPECT_EQ(with_script_hashes(c.policy, c.hashes), c.expected) << c.policy;
  }
}

TEST(PageServer, WithoutAnIndexTheAnswerIsNotFound) {
  EXPECT_EQ(serve_page(source_of({}), "/x", {"", {}}).status, 404);
}

TEST(PageAsset, GivesOnlyTheNamedFileWithoutFallingBackToAPage) {
  const std::string binary("\0\xff\x01tail", 7);
  const auto src = source_of({{"index.html", "root"},
                              {"about.html", "about"},
                              {"assets/model.wasm", binary},
                              {"a b.bin", "spaced"}});
  struct Case {
    std::string_view uri;
    int status;
    std::string_view bytes;
  };
  for (const Case& c :
       {Case{"/assets/model.wasm", 200, binary}, Case{"assets/model.wasm/", 200, binary},
        Case{"/a%20b.bin", 200, "spaced"}, Case{"/index.html", 200, "root"}, Case{"/", 404, ""},
        Case{"", 404, ""}, Case{"/about", 404, ""}, Case{"/jobs/42", 404, ""},
        Case{"/assets/missing.wasm", 404, ""}}) {
    const auto r = read_page_asset(src, c.uri);
    EXPECT_EQ(r.status, c.status) << c.uri;
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), c.bytes) << c.uri;
  }
}

TEST(PercentDecode, DecodesValidEscapesAndKeepsBrokenOnes) {
  EXPECT_EQ(percent_decode("%41b%2F"), "Ab/");
  EXPECT_EQ(percent_decode("%E5%90%AF"), "启");
  EXPECT_EQ(percent_decode("100%"), "100%");
  EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
}
