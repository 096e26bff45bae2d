#include <gtest/gtest.h>

#include "web_update/semver.hpp"

namespace corvane::web_update {
namespace {

TEST(Semver, OrdersAsSemverPrescribes) {
  // Each row: older, newer.
  const std::pair<const char*, const char*> ascending[] = {
      {"0.3.0-beta.1", "0.3.0"},
      {"0.9.9", "0.10.0"},
      {"0.2.1", "0.2.2"},
      {"1.9.0", "1.10.0"},
      {"9.0.0", "10.0.0"},
      {"1.0.0-alpha", "1.0.0-alpha.1"},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta"},
      {"1.0.0-alpha.beta", "1.0.0-beta"},
      {"1.0.0-beta", "1.0.0-beta.2"},
      {"1.0.0-beta.2", "1.0.0-beta.11"},
      {"1.0.0-beta.11", "1.0.0-rc.1"},
      {"1.0.0-rc.1", "1.0.0"},
      {"1.0.0-2", "1.0.0-10"},
      {"1.0.0-99999999999999999999999", "1.0.0-100000000000000000000000"},
      {"1.0.0", "1.0.0+build"},
      {"1.0.0+1", "1.0.0+2"},
  };
  for (const auto& [older, newer] : ascending) {
    EXPECT_TRUE(is_newer(newer, older)) << newer << " > " << older;
    EXPECT_FALSE(is_newer(older, newer)) << older << " < " << newer;
  }
  EXPECT_FALSE(is_newer("0.3.0", "0.3.0"));
}

TEST(Semver, RefusesTextsThatAreNotVersions) {
  for (const char* text : {"v0.3.0", " 0.3.0", "0.3.0 ", "0.3", "0.3.0.1", "01.2.3", "1.02.3",
                           "1.2.03", "1.2.3-", "1.2.3-01", "1.2.3-a..b", "1.2.3+", "1.2.3+a_b",
                           "a.b.c", "", "1.2.3-beta!", "99999999999999999999.0.0"}) {
    const auto v = Version::parse(text);
    EXPECT_FALSE(v.has_value()) << text;
    if (!v) {
      EXPECT_FALSE(v.error().empty());
    }
  }
  EXPECT_FALSE(is_newer("v1.0.0", "0.1.0"));  // an unparsable text is never newer
  EXPECT_FALSE(is_newer("1.0.0", "garbage"));
}

TEST(Semver, PrintsTheCanonicalForm) {
  for (const char* text : {"0.2.2", "1.0.0-rc.1+build.5", "1.2.3-0.a-b", "1.2.3+007"}) {
    const auto v = Version::parse(text);
    ASSERT_TRUE(v) << text;
    EXPECT_EQ(v->to_string(), text);
  }
}

}  // namespace
}  // namespace corvane::web_update
