/*
 * Tests parse_manifest with literal JSON: which fields end up in the Release for the requested
 * platform, and the exact error text for each kind of unusable manifest. The platform is passed
 * explicitly, so the results do not depend on the machine that runs the tests.
 */
#include "app_update/manifest.hpp"

#include <gtest/gtest.h>

namespace corvane::app_update {
namespace {

TEST(Manifest, ReadsTheRunningPlatformsEntryAndLeavesOthersAlone) {
  // The darwin entry is a number, which would be refused if that platform were requested. Parsing
  // still succeeds because only the requested entry has to be well formed.
  const auto release = parse_manifest(R"({
    "version": "0.3.0", "notes": "Fixes", "pub_date": "2026-01-05T09:30:00Z",
    "platforms": {
      "windows-x86_64": {"url": "https://u.test/a.msi", "signature": "c2ln"},
      "linux-x86_64": {"url": "https://u.test/a.run", "signature": "bGlu"},
      "darwin-aarch64": 42
    }})",
                                      "linux-x86_64");
  // ASSERT rather than EXPECT, because reading through a release that holds an error would be
  // undefined.
  ASSERT_TRUE(release.has_value()) << release.error();
  EXPECT_EQ(release->version, "0.3.0");
  EXPECT_EQ(release->notes, "Fixes");
  EXPECT_EQ(release->pub_date, "2026-01-05T09:30:00Z");
  EXPECT_EQ(release->url, "https://u.test/a.run");
  EXPECT_EQ(release->signature, "bGlu");

  // An explicit null (notes) and an absent key (pub_date) both come out as nullopt.
  const auto windows = parse_manifest(R"({"version": "0.3.0", "notes": null,
    "platforms": {"windows-x86_64": {"url": "https://u.test/a.msi", "signature": "c2ln"}}})",
                                      "windows-x86_64");
  ASSERT_TRUE(windows.has_value()) << windows.error();
  EXPECT_EQ(windows->url, "https://u.test/a.msi");
  EXPECT_EQ(windows->notes, std::nullopt);
  EXPECT_EQ(windows->pub_date, std::nullopt);
}

TEST(Manifest, RefusesWhatItCannotUse) {
  // Several inputs have more than one problem, and the expected text pins which is reported first.
  // A numeric notes with empty platforms is refused for notes, not for the absent linux-x86_64
  // entry, so the top-level fields are checked before the platform is looked up. The empty windows
  // entry is not reported as malformed; the manifest merely lacks the platform asked for.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"<html>", "the update manifest is invalid: not JSON"},
      {"[1]", "the update manifest is invalid: not a JSON object"},
      {R"({"platforms": {}})",
       "the update manifest is invalid: version is missing or not a string"},
      {R"({"version": 3, "platforms": {}})",
       "the update manifest is invalid: version is missing or not a string"},
      {R"({"version": "1.0.0", "notes": 1, "platforms": {}})",
       "the update manifest is invalid: notes is not a string"},
      {R"({"version": "1.0.0", "pub_date": true, "platforms": {}})",
       "the update manifest is invalid: pub_date is not a string"},
      {R"({"version": "1.0.0"})",
       "the update manifest is invalid: platforms is missing or not an object"},
      {R"({"version": "1.0.0", "platforms": {"windows-x86_64": {}}})",
       "the update manifest has no entry for linux-x86_64"},
      {R"({"version": "1.0.0", "platforms": {"linux-x86_64": "x"}})",
       "the update manifest is invalid: platforms.linux-x86_64 is not an object"},
      {R"({"version": "1.0.0", "platforms": {"linux-x86_64": {"signature": "s"}}})",
       "the update manifest is invalid: platforms.linux-x86_64.url is missing or not a string"},
      {R"({"version": "1.0.0", "platforms": {"linux-x86_64": {"url": "u", "signature": 1}}})",
       "the update manifest is invalid: platforms.linux-x86_64.signature is missing or not a "
       "string"},
  };
  for (const auto& [json, error] : cases) {
    const auto release = parse_manifest(json, "linux-x86_64");
    // Stops the test if a case is accepted, since error() may be called only on a failed result.
    ASSERT_FALSE(release.has_value()) << json;
    EXPECT_EQ(release.error(), error) << json;
  }
}

}  // namespace
}  // namespace corvane::app_update
