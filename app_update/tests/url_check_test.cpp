// The updater refuses what is not an HTTPS URL before any request, with the same words on every
// platform (the URL parsing is the platform HTTPS client's).
#include <gtest/gtest.h>

#include "app_update/updater.hpp"

namespace corvane::app_update {
namespace {

TEST(UpdaterUrls, RefusesEndpointsThatAreNotHttps) {
  Updater updater(UpdaterConfig{.public_key_b64 = "", .current_version = "0.2.2", .https = {}});
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"http://updates.example.com/latest.json", "must use HTTPS, not http: "},
      {"HTTP://updates.example.com/latest.json", "must use HTTPS, not http: "},
      {"ftp://updates.example.com/latest.json", "must use HTTPS, not ftp: "},
      {"updates.example.com/latest.json", "is not a valid URL: "},
  };
  for (const auto& [url, refusal] : cases) {
    const auto found = updater.find_update(url);
    ASSERT_FALSE(found.has_value()) << url;
    EXPECT_TRUE(found.error().starts_with("the update endpoint " + std::string(refusal)))
        << url << ": " << found.error();
  }
}

TEST(UpdaterUrls, RefusesAnInstallerUrlThatIsNotHttps) {
  Updater updater(UpdaterConfig{.public_key_b64 = "", .current_version = "0.2.2", .https = {}});
  Release release;
  release.version = "0.3.0";
  release.url = "http://updates.example.com/setup.msi";
  const auto installer = updater.download_installer(release, [](const auto&) {});
  ASSERT_FALSE(installer.has_value());
  EXPECT_EQ(installer.error(),
            "the installer URL must use HTTPS, not http: http://updates.example.com/setup.msi");
}

}  // namespace
}  // namespace corvane::app_update
