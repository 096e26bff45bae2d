#include "tools/page_table/inline_scripts.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

using corvane::page_table::inline_script_hashes;

namespace {

// sha256("alert(1);"), of " alert(1);" and of "" in base64, as
// `printf %s 'alert(1);' | openssl dgst -sha256 -binary | base64` gives them.
constexpr const char* kAlert = "'sha256-5jFwrAK0UV47oFbVg/iCCBbxD8X1w+QvoOUepu4C2YA='";
constexpr const char* kSpacedAlert = "'sha256-LsBL7m7Nfg8bwDK0k5B1mcdZA2rNQ1YwOgjBQW+h5Uw='";
constexpr const char* kEmpty = "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='";

}  // namespace

TEST(InlineScriptHashes, HashesTheTextOfEachInlineScriptAsItStands) {
  struct Case {
    const char* html;
    std::vector<std::string> hashes;
  };
  for (const Case& c : {
           Case{"<head><script>alert(1);</script></head>", {kAlert}},
           Case{"<SCRIPT type=\"text/javascript\">alert(1);</Script >", {kAlert}},
           Case{"<script></script><body><script>alert(1);</script>", {kEmpty, kAlert}},
           // A space is part of the text: it changes the hash.
           Case{"<script> alert(1);</script>", {kSpacedAlert}},
           // Scripts from files need no hash; an attribute merely ending in "src" is not one.
           Case{"<script type=\"module\" src=\"/app.js\"></script>", {}},
           Case{"<script src=./a.js></script><script data-src=\"x\">alert(1);</script>", {kAlert}},
           Case{"<scripts>alert(1);</scripts><p>no scripts</p>", {}},
       }) {
    EXPECT_EQ(inline_script_hashes(c.html), c.hashes) << c.html;
  }
}

TEST(InlineScriptHashes, AScriptThatNeverClosesIsAnError) {
  EXPECT_THROW(inline_script_hashes("<script>alert(1);"), std::runtime_error);
}
