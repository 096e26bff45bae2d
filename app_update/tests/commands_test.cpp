#include "app_update/commands.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace corvane::app_update {
namespace {

// Arguments as a host would read them: a missing key or a non-channel fails with a marker text
// that the commands must pass on unchanged.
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
    return [](const nlohmann::ordered_json&) {};
  }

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

TEST(AppUpdateCommands, AreTheCheckAndTheInstallInNameOrder) {
  std::vector<std::string_view> names;
  for (const Command& c : commands()) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string_view>{"app_update_check", "app_update_install"}));
}

TEST(AppUpdateCommands, ReadTheirArgumentsInOrderThenSayWhyNoUpdateIsOffered) {
  const Settings no_key{};
  const Settings key{"dW50cnVzdGVkIGNvbW1lbnQ6IGtleQ=="};
  const std::string endpoint = "https://example.test/desktop/latest.json";
  struct Case {
    std::string_view command;
    const Settings* settings;
    FakeArgs args;
    std::string error;
  };
  const Case cases[] = {
      {"app_update_check", &no_key, FakeArgs({{"endpoint", endpoint}}),
       "no updater public key configured"},
      {"app_update_check", &key, FakeArgs({{"endpoint", endpoint}}),
       "application updates are not available from " + endpoint},
      {"app_update_check", &key, FakeArgs({}), "missing endpoint"},
      {"app_update_install", &no_key, FakeArgs({{"endpoint", endpoint}}, true),
       "no updater public key configured"},
      {"app_update_install", &key, FakeArgs({{"endpoint", endpoint}}, true),
       "application updates are not available from " + endpoint},
      // The endpoint is read before the progress channel.
      {"app_update_install", &key, FakeArgs({}), "missing endpoint"},
      {"app_update_install", &key, FakeArgs({{"endpoint", endpoint}}), "no channel onProgress"},
  };
  for (const Case& c : cases) {
    const Result result = command(c.command).run(*c.settings, c.args);
    ASSERT_FALSE(result.has_value()) << c.command << ": " << c.error;
    EXPECT_EQ(result.error(), c.error) << c.command;
  }
}

}  // namespace
}  // namespace corvane::app_update
