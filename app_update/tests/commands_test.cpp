#include "app_update/commands.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "app_update/tests/https_fixture.hpp"

namespace corvane::app_update {
namespace {

using Json = nlohmann::ordered_json;
using web_update::testing::base64;
using web_update::testing::Bytes;
using web_update::testing::MinisignKey;
using web_update::testing::write_file;

// Arguments as a host would read them: a missing key or a non-channel fails with a marker text
// that the commands must pass on unchanged. Progress messages are recorded in order.
class FakeArgs final : public CallArgs {
 public:
  explicit FakeArgs(std::map<std::string, std::string, std::less<>> strings,
                    bool has_channel = false)
      : strings_(std::move(strings)), has_channel_(has_channel) {}

  std::expected<std::string, std::string> string(std::string_view key) const override {
    const auto it = strings_.find(key);
    if (it == strings_.end()) return std::unexpected("missing " + std::string(key));
    return it->second;
  }
  std::expected<ProgressSink, std::string> channel(std::string_view key) const override {
    if (!has_channel_) return std::unexpected("no channel " + std::string(key));
    return [this](const Json& message) { messages.push_back(message.dump()); };
  }

  mutable std::vector<std::string> messages;

 private:
  std::map<std::string, std::string, std::less<>> strings_;
  bool has_channel_;
};

const Command& command(std::string_view name) {
  for (const Command& c : commands()) {
    if (c.name == name) return c;
  }
  throw std::out_of_range(std::string(name));
}

Result run(std::string_view name, const Settings& settings, const CallArgs& args) {
  return command(name).run(settings, args);
}

Bytes installer_bytes(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
  return bytes;
}

class AppUpdateCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new testing::HttpsServer();
    key_ = new MinisignKey();
  }
  static void TearDownTestSuite() {
    delete server_;
    delete key_;
  }

  void SetUp() override {
    settings_.updater_public_key = key_->public_key_b64();
    settings_.current_version = "0.2.2";
    settings_.https.ca_file = server_->ca_file();
    settings_.start_installer = [this](std::span<const std::uint8_t> installer) {
      started_ = Bytes(installer.begin(), installer.end());
      return start_result_;
    };
  }

  // Puts an installer and a manifest announcing `version` on the server; returns the
  // manifest's URL. `installer_path` is where the manifest says the installer is.
  std::string publish(std::string_view name, const Json& manifest) {
    write_file(server_->files() / name, manifest.dump());
    return server_->url("files/" + std::string(name));
  }
  std::string publish_release(std::string_view name, std::string_view version, const Bytes& bytes,
                              const std::string& signature_b64, std::string installer_path = "") {
    const std::string file = std::string(name) + ".run";
    write_file(server_->files() / file, std::string(bytes.begin(), bytes.end()));
    if (installer_path.empty()) installer_path = "files/" + file;
    return publish(std::string(name) + ".json",
                   {{"version", version},
                    {"platforms",
                     {{kPlatformKey,
                       {{"url", server_->url(installer_path)}, {"signature", signature_b64}}}}}});
  }

  static testing::HttpsServer* server_;
  static MinisignKey* key_;
  Settings settings_;
  std::optional<Bytes> started_;
  std::expected<void, std::string> start_result_;
};

testing::HttpsServer* AppUpdateCommands::server_ = nullptr;
MinisignKey* AppUpdateCommands::key_ = nullptr;

TEST_F(AppUpdateCommands, AreTheCheckAndTheInstallInNameOrder) {
  std::vector<std::string_view> names;
  for (const Command& c : commands()) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string_view>{"app_update_check", "app_update_install"}));
}

TEST_F(AppUpdateCommands, ReadTheEndpointBeforeTheProgressChannel) {
  const std::pair<std::string_view, FakeArgs> cases[] = {
      {"app_update_check", FakeArgs({})},
      {"app_update_install", FakeArgs({})},
  };
  for (const auto& [name, args] : cases) {
    EXPECT_EQ(run(name, settings_, args).error(), "missing endpoint") << name;
  }
  const FakeArgs no_channel({{"endpoint", server_->url("files/x.json")}});
  EXPECT_EQ(run("app_update_install", settings_, no_channel).error(), "no channel onProgress");
}

TEST_F(AppUpdateCommands, CheckOffersOnlyANewerVersionWithItsInformationInOrder) {
  const std::string full =
      publish("full.json",
              {{"version", "0.3.0"},
               {"notes", "Faster start"},
               {"pub_date", "2026-01-05T09:30:00Z"},
               {"platforms", {{kPlatformKey, {{"url", "https://x.test/i"}, {"signature", "s"}}}}}});
  const std::string bare =
      publish("bare.json",
              {{"version", "1.0.0-rc.1"},
               {"platforms", {{kPlatformKey, {{"url", "https://x.test/i"}, {"signature", "s"}}}}}});
  const std::string same =
      publish("same.json",
              {{"version", "0.2.2"},
               {"platforms", {{kPlatformKey, {{"url", "https://x.test/i"}, {"signature", "s"}}}}}});
  const std::string older =
      publish("older.json",
              {{"version", "0.2.1"},
               {"platforms", {{kPlatformKey, {{"url", "https://x.test/i"}, {"signature", "s"}}}}}});

  const std::pair<std::string, std::string> cases[] = {
      {full, R"({"version":"0.3.0","currentVersion":"0.2.2","notes":"Faster start",)"
             R"("date":"2026-01-05 9:30:00.0 +00:00:00"})"},
      {bare, R"({"version":"1.0.0-rc.1","currentVersion":"0.2.2","notes":null,"date":null})"},
      // A redirect to HTTPS is followed.
      {server_->url("redirect/files/full.json"),
       R"({"version":"0.3.0","currentVersion":"0.2.2","notes":"Faster start",)"
       R"("date":"2026-01-05 9:30:00.0 +00:00:00"})"},
      {same, "null"},
      {older, "null"},
  };
  for (const auto& [endpoint, expected] : cases) {
    const Result result = run("app_update_check", settings_, FakeArgs({{"endpoint", endpoint}}));
    ASSERT_TRUE(result.has_value()) << endpoint << ": " << result.error();
    ASSERT_TRUE(result->has_value()) << endpoint;
    EXPECT_EQ((*result)->dump(), expected) << endpoint;
  }
}

TEST_F(AppUpdateCommands, CheckAndInstallRefuseBadEndpointsAndManifests) {
  write_file(server_->files() / "not-json.json", "<html>not json</html>");
  write_file(server_->files() / "huge.json", std::string(kMaxManifestBytes + 1, ' '));
  const std::string bad_version =
      publish("bad-version.json",
              {{"version", "latest"},
               {"platforms", {{kPlatformKey, {{"url", "https://x.test/i"}, {"signature", "s"}}}}}});
  const std::string http = "http://127.0.0.1:" + std::to_string(server_->port()) + "/files/x.json";

  const std::pair<std::string, std::string> cases[] = {
      {http, "the update endpoint must use HTTPS, not http: " + http},
      {"ftp://127.0.0.1/latest.json",
       "the update endpoint must use HTTPS, not ftp: ftp://127.0.0.1/latest.json"},
      {server_->url("status/404"), "the update manifest request failed with status: 404"},
      {server_->url("status/500"), "the update manifest request failed with status: 500"},
      {server_->url("files/not-json.json"), "the update manifest is invalid: not JSON"},
      {server_->url("files/huge.json"), "the update manifest is larger than 1048576 bytes"},
      {server_->url("redirect-http/files/full.json"),
       "the update server redirected to an address that is not HTTPS"},
      {bad_version, "the update manifest's version is invalid: "},
  };
  for (const std::string_view name : {"app_update_check", "app_update_install"}) {
    for (const auto& [endpoint, error] : cases) {
      const FakeArgs args({{"endpoint", endpoint}}, true);
      const Result result = run(name, settings_, args);
      ASSERT_FALSE(result.has_value()) << name << " " << endpoint;
      EXPECT_TRUE(result.error().starts_with(error)) << name << ": " << result.error();
      EXPECT_TRUE(args.messages.empty()) << name << " " << endpoint;
    }
    // Not an absolute URL: the parser's reason follows the prefix.
    for (const std::string_view endpoint : {"latest.json", "/desktop/latest.json", ""}) {
      const Result result =
          run(name, settings_, FakeArgs({{"endpoint", std::string(endpoint)}}, true));
      ASSERT_FALSE(result.has_value()) << endpoint;
      EXPECT_TRUE(result.error().starts_with("invalid update URL: ")) << result.error();
      EXPECT_GT(result.error().size(), std::string_view("invalid update URL: ").size());
    }
  }
}

TEST_F(AppUpdateCommands, TrustOnlyTheConfiguredCaStore) {
  // Without the test CA the system store decides, and it does not know the test server.
  settings_.https.ca_file.clear();
  const Result result =
      run("app_update_check", settings_, FakeArgs({{"endpoint", server_->url("files/full.json")}}));
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().starts_with("the update request failed: ")) << result.error();
}

TEST_F(AppUpdateCommands, InstallOfASingleChunkSendsThreeMessagesThenStartsTheInstaller) {
  const Bytes installer = installer_bytes(1000);
  const std::string endpoint =
      publish_release("single", "0.3.0", installer, key_->sign_b64(installer, "0.3.0"));
  const FakeArgs args({{"endpoint", endpoint}}, true);
  const Result result = run("app_update_install", settings_, args);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_FALSE(result->has_value()) << "the page gets no reply once the installer runs";
  EXPECT_EQ(args.messages, (std::vector<std::string>{
                               R"({"event":"started","data":{"total":1000}})",
                               R"({"event":"progress","data":{"downloaded":1000}})",
                               R"({"event":"finished"})",
                           }));
  EXPECT_EQ(started_, installer);
}

TEST_F(AppUpdateCommands, InstallWithoutAnnouncedLengthCountsUpToTheWholeInstaller) {
  const Bytes installer = installer_bytes(3 * 1024 * 1024 + 17);
  const std::string endpoint = publish_release(
      "nolength", "0.3.0", installer, key_->sign_b64(installer, "v0.3.0"), "nolength/nolength.run");
  const FakeArgs args({{"endpoint", endpoint}}, true);
  const Result result = run("app_update_install", settings_, args);
  ASSERT_TRUE(result.has_value()) << result.error();

  ASSERT_GE(args.messages.size(), 4u);
  EXPECT_EQ(args.messages.front(), R"({"event":"started","data":{"total":null}})");
  EXPECT_EQ(args.messages.back(), R"({"event":"finished"})");
  std::uint64_t last = 0;
  for (std::size_t i = 1; i + 1 < args.messages.size(); ++i) {
    const Json m = Json::parse(args.messages[i]);
    ASSERT_EQ(m["event"], "progress") << args.messages[i];
    const auto downloaded = m["data"]["downloaded"].get<std::uint64_t>();
    EXPECT_GT(downloaded, last);
    last = downloaded;
  }
  EXPECT_EQ(last, installer.size());
  EXPECT_EQ(started_, installer);
}

TEST_F(AppUpdateCommands, InstallRefusalsStartNothing) {
  const Bytes installer = installer_bytes(4096);
  const Bytes other = installer_bytes(4095);
  const std::string http_url =
      "http://127.0.0.1:" + std::to_string(server_->port()) + "/files/r.run";
  struct Case {
    std::string name;
    std::string endpoint;
    std::string error;
    bool finished;  // whether the download completed before the refusal
  };
  const std::vector<Case> cases{
      {"same version",
       publish_release("same", "0.2.2", installer, key_->sign_b64(installer, "0.2.2")),
       "no update is available", false},
      {"download status",
       publish_release("gone", "0.3.0", installer, key_->sign_b64(installer, "0.3.0"),
                       "status/404"),
       "Download request failed with status: 404", false},
      {"cut short",
       publish_release("short", "0.3.0", installer, key_->sign_b64(installer, "0.3.0"),
                       "short/short.run"),
       "the update request failed: ", false},
      {"installer over http",
       publish("http.json",
               {{"version", "0.3.0"},
                {"platforms",
                 {{kPlatformKey,
                   {{"url", http_url}, {"signature", key_->sign_b64(installer, "0.3.0")}}}}}}),
       "the installer URL must use HTTPS, not http: " + http_url, false},
      {"signature of other bytes",
       publish_release("forged", "0.3.0", installer, key_->sign_b64(other, "0.3.0")),
       "the update's signature is invalid", true},
      {"signature for another version",
       publish_release("mismatch", "0.2.4", installer, key_->sign_b64(installer, "0.2.3")),
       "The update was signed for version 0.2.3 but the update endpoint announced version 0.2.4. "
       "The endpoint response may have been tampered with to force installing a different "
       "release.",
       true},
      {"signature without a version",
       publish_release("unversioned", "0.3.0", installer,
                       base64(key_->sign(installer, "timestamp:1700000000"))),
       "The update signature does not specify the version it was signed for, which "
       "`requireSignedVersion` requires. Re-sign and re-publish this release, or disable "
       "`requireSignedVersion`.",
       true},
  };
  for (const Case& c : cases) {
    started_.reset();
    const FakeArgs args({{"endpoint", c.endpoint}}, true);
    const Result result = run("app_update_install", settings_, args);
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_TRUE(result.error().starts_with(c.error)) << c.name << ": " << result.error();
    EXPECT_FALSE(started_.has_value()) << c.name;
    const bool finished =
        !args.messages.empty() && args.messages.back() == R"({"event":"finished"})";
    EXPECT_EQ(finished, c.finished) << c.name;
  }
}

TEST_F(AppUpdateCommands, InstallChecksPrehashedAndLegacySignaturesOverTheWholeInstaller) {
  // Large enough to arrive in many pieces; the changed byte sits far from either end.
  const Bytes installer = installer_bytes(2 * 1024 * 1024 + 999);
  Bytes other = installer;
  other[1024 * 1024 + 5] ^= 1;
  for (const bool legacy : {false, true}) {
    for (const bool signed_these_bytes : {true, false}) {
      const std::string name =
          std::string(legacy ? "legacy" : "prehashed") + (signed_these_bytes ? "-good" : "-other");
      const std::string endpoint =
          publish_release(name, "0.3.0", installer,
                          key_->sign_b64(signed_these_bytes ? installer : other, "0.3.0", legacy));
      started_.reset();
      const Result result =
          run("app_update_install", settings_, FakeArgs({{"endpoint", endpoint}}, true));
      if (signed_these_bytes) {
        ASSERT_TRUE(result.has_value()) << name << ": " << result.error();
        EXPECT_EQ(started_, installer) << name;
      } else {
        ASSERT_FALSE(result.has_value()) << name;
        EXPECT_EQ(result.error(), "the update's signature is invalid") << name;
        EXPECT_FALSE(started_.has_value()) << name;
      }
    }
  }
}

TEST_F(AppUpdateCommands, InstallPassesOnWhyTheInstallerDidNotStartOrCannotBeVerified) {
  const Bytes installer = installer_bytes(100);
  const std::string endpoint =
      publish_release("start", "0.3.0", installer, key_->sign_b64(installer, "0.3.0"));

  start_result_ = std::unexpected(std::string("Permission denied"));
  EXPECT_EQ(run("app_update_install", settings_, FakeArgs({{"endpoint", endpoint}}, true)).error(),
            "Permission denied");

  settings_.updater_public_key.clear();
  started_.reset();
  EXPECT_EQ(run("app_update_install", settings_, FakeArgs({{"endpoint", endpoint}}, true)).error(),
            "no updater public key configured");
  EXPECT_FALSE(started_.has_value());
}

}  // namespace
}  // namespace corvane::app_update
