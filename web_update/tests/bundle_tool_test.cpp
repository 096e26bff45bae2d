// The release tool's output installs: tools/bundle/make_web_bundle.sh run for real.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "fixtures.hpp"
#include "web_update/signature.hpp"
#include "web_update/web_updates.hpp"

namespace corvane::web_update {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::run;
using testing::write_file;

// Without the variable, the script is looked up relative to the working directory.
fs::path tool() {
  const char* source = std::getenv("CORVANE_SOURCE_DIR");
  return fs::path(source ? source : ".") / "tools/bundle/make_web_bundle.sh";
}

// GoogleTest builds a new fixture object for each test, so the page, output folder and signing key
// are not shared between tests.
class BundleToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(tmp_.path() / "dist/index.html", "<!doctype html><p>released</p>");
    write_file(tmp_.path() / "dist/assets/index-abc.js", "console.log(1)");
    write_file(tmp_.path() / "dist/assets/fonts/a.woff2", std::string(5000, '\x7f'));
  }
  // `extra` goes into the shell line unquoted, so it can carry an option together with its value,
  // or be empty. The script's output is discarded, which leaves the result of run() as the only
  // sign of failure.
  std::string command(const std::string& version, const std::string& extra) const {
    return "bash " + tool().string() + " --dist " + (tmp_.path() / "dist").string() + " --out " +
           (tmp_.path() / "out").string() + " --version " + version + " " + extra +
           " >/dev/null 2>&1";
  }
  testing::TempDir tmp_;
  testing::MinisignKey key_;
};

TEST_F(BundleToolTest, OutputInstallsWithTheInstallCommand) {
  ASSERT_TRUE(run(command("0.3.0", "--key " + key_.secret_key_path().string())));
  const auto manifest = nlohmann::json::parse(read_file(tmp_.path() / "out/web/latest.json"));
  EXPECT_EQ(manifest["version"], "0.3.0");
  // Without --base-url the address is relative to the output folder, which is why the zip can be
  // opened below by appending it to "out".
  EXPECT_EQ(manifest["url"], "web/corvane-web-0.3.0.zip");
  EXPECT_EQ(manifest["nativeApi"], 1);

  // Prehashed, with the timestamp and version fields separated by a tab.
  const auto sig_text = decode_base64_text(manifest["signature"].get<std::string>(), "sig");
  ASSERT_TRUE(sig_text);
  const auto sig = parse_signature(*sig_text);
  ASSERT_TRUE(sig);
  EXPECT_TRUE(sig->prehashed);
  EXPECT_TRUE(sig->trusted_comment.starts_with("timestamp:"));
  EXPECT_TRUE(sig->trusted_comment.ends_with("\tversion:0.3.0"));

  const std::string zip = read_file(tmp_.path() / "out" / manifest["url"].get<std::string>());
  const testing::Bytes body(zip.begin(), zip.end());
  const auto updates = WebUpdates::init(tmp_.path() / "updates", false);
  // Version, signature and API number come from the manifest, so the test fails if the tool writes
  // something install() cannot use. The number is an integer in JSON but text in the request.
  InstallRequest request{true, body, manifest["version"].get<std::string>(),
                         manifest["signature"].get<std::string>(),
                         std::to_string(manifest["nativeApi"].get<int>())};
  const auto installed = updates->install(request, key_.public_key_b64());
  ASSERT_TRUE(installed) << installed.error();
  // Compares a file two folders deep byte for byte, which covers both nested paths and binary
  // content.
  EXPECT_EQ(read_file(tmp_.path() / "updates/0.3.0/assets/fonts/a.woff2"),
            std::string(5000, '\x7f'));
  EXPECT_EQ(read_file(tmp_.path() / "updates/0.3.0/index.html"), "<!doctype html><p>released</p>");
}

TEST_F(BundleToolTest, ReadsTheKeyFromTheEnvironmentAndRefusesToRunWithout) {
  const std::string key_text = read_file(key_.secret_key_path());
  ASSERT_EQ(::setenv("CORVANE_UPDATE_KEY", key_text.c_str(), 1), 0);
  // The result is kept and asserted only after unsetenv: a failing ASSERT returns at once and
  // would leave the key set for later tests.
  const bool with_env = run(command("0.4.0", "--base-url https://x.example/app-updates/"));
  ::unsetenv("CORVANE_UPDATE_KEY");
  ASSERT_TRUE(with_env);
  const auto manifest = nlohmann::json::parse(read_file(tmp_.path() / "out/web/latest.json"));
  // The base address ends in a slash, and the joined one must not double it.
  EXPECT_EQ(manifest["url"], "https://x.example/app-updates/web/corvane-web-0.4.0.zip");
  const std::string zip = read_file(tmp_.path() / "out/web/corvane-web-0.4.0.zip");
  EXPECT_TRUE(verify_bundle_signature(testing::Bytes(zip.begin(), zip.end()),
                                      manifest["signature"].get<std::string>(), "0.4.0",
                                      key_.public_key_b64()));

  // Depends on the unsetenv above; with the variable still set, the tool would find a key.
  EXPECT_FALSE(run(command("0.5.0", "")));  // no key anywhere
  // The key is valid here, so the leading v is what must cause the refusal.
  EXPECT_FALSE(run(command("v0.5.0", "--key " + key_.secret_key_path().string())));
  // Checks the name without the v too: a tool that stripped the letter and went on would have
  // created this file.
  EXPECT_FALSE(fs::exists(tmp_.path() / "out/web/corvane-web-0.5.0.zip"));
}

}  // namespace
}  // namespace corvane::web_update
