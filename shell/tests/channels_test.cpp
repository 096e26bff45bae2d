#include "shell/bridge/channels.hpp"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <thread>
#include <vector>

namespace corvane::shell::bridge {
namespace {

// (channel id, sequence number) of a delivery script.
std::pair<int, int> numbering(const std::string& script) {
  static const std::regex call(R"(__deliver\((\d+),(\d+),)");
  std::smatch m;
  EXPECT_TRUE(std::regex_search(script, m, call)) << script;
  return {std::stoi(m[1]), std::stoi(m[2])};
}

TEST(Channels, NumbersEachChannelsMessagesInPostingOrderAcrossThreads) {
  std::vector<std::string> posted;  // guarded by Channels' own lock: deliver runs under it
  Channels channels([&posted](std::string script) { posted.push_back(std::move(script)); });
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([&channels, t] {
      for (int i = 0; i < 250; ++i)
        channels.send(ChannelRef{static_cast<std::uint64_t>(1 + t % 2)}, i);
    });
  }
  for (auto& s : senders) s.join();

  // Each channel's numbers appear exactly once each and rise in the order they were posted.
  std::map<int, int> next;
  for (const auto& script : posted) {
    const auto [id, seq] = numbering(script);
    EXPECT_EQ(seq, next[id]++) << script;
  }
  EXPECT_EQ(next[1], 500);
  EXPECT_EQ(next[2], 500);
}

}  // namespace
}  // namespace corvane::shell::bridge
