#include <gtest/gtest.h>

#include "shell/bridge/channels.hpp"
#include "shell/bridge/ipc_protocol.hpp"

using namespace corvane::shell::bridge;
using corvane::shell::platform::SchemeRequest;

namespace {

constexpr std::string_view kKey = "k3y";
constexpr std::string_view kOrigin = "corvane://localhost";

SchemeRequest post(std::string path, std::string type, std::string body,
                   std::vector<std::pair<std::string, std::string>> extra = {}) {
  SchemeRequest r;
  r.method = "POST";
  r.path = std::move(path);
  r.headers = {{"Origin", std::string(kOrigin)},
               {"X-Corvane-Invoke-Key", std::string(kKey)},
               {"Content-Type", std::move(type)}};
  r.headers.insert(r.headers.end(), extra.begin(), extra.end());
  r.body.assign(body.begin(), body.end());
  return r;
}

std::string header(const corvane::shell::PageResponse& r, std::string_view name) {
  for (const auto& [n, v] : r.headers) {
    if (n == name) return v;
  }
  return {};
}

}  // namespace

TEST(IpcProtocol, JsonAndRawCallsKeepTheirArgumentsAndTheCallersHeaders) {
  auto json = parse_ipc_request(post("/event%3Alisten", "application/json", R"({"event":"x"})"),
                                kOrigin, kKey);
  ASSERT_EQ(json.kind, IpcParse::Kind::invocation) << json.refusal;
  EXPECT_EQ(json.call.command, "event:listen");
  EXPECT_FALSE(json.call.raw);
  EXPECT_EQ(json.call.args, (nlohmann::ordered_json{{"event", "x"}}));

  auto raw = parse_ipc_request(
      post("/web_update_install", "application/octet-stream", std::string("PK\0\x01", 4),
           {{"X-Version", "0.3.0"}, {"x-native-api", "1"}}),
      kOrigin, kKey);
  ASSERT_EQ(raw.kind, IpcParse::Kind::invocation);
  EXPECT_TRUE(raw.call.raw);
  EXPECT_EQ(raw.call.body.size(), 4u);
  EXPECT_EQ(raw.call.header("x-version"), "0.3.0");
  EXPECT_EQ(raw.call.header("x-native-api"), "1");
  EXPECT_FALSE(raw.call.header("x-corvane-invoke-key").has_value())
      << "the key must not reach command bodies";
}

TEST(IpcProtocol, RefusesOtherOriginsWrongKeysAndNonObjectArguments) {
  auto other_origin = post("/web_update_reset", "application/json", "{}");
  other_origin.headers[0].second = "http://127.0.0.1:8080";
  auto no_origin = post("/web_update_reset", "application/json", "{}");
  no_origin.headers.erase(no_origin.headers.begin());
  auto wrong_key = post("/web_update_reset", "application/json", "{}");
  wrong_key.headers[1].second = "k3z";
  auto no_key = post("/web_update_reset", "application/json", "{}");
  no_key.headers.erase(no_key.headers.begin() + 1);
  auto get = post("/web_update_reset", "application/json", "{}");
  get.method = "GET";
  for (auto* r : {&other_origin, &no_origin, &wrong_key, &no_key, &get}) {
    EXPECT_EQ(parse_ipc_request(*r, kOrigin, kKey).kind, IpcParse::Kind::refused);
  }
  for (const char* body : {"[1]", "\"s\"", "{broken"}) {
    EXPECT_EQ(parse_ipc_request(post("/x", "application/json", body), kOrigin, kKey).kind,
              IpcParse::Kind::refused)
        << body;
  }
}

TEST(IpcProtocol, RepliesCarryStatusTypeAndTheOriginOnly) {
  const auto ok = ipc_reply(nlohmann::ordered_json("printDialog"), kOrigin);
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.content_type, "application/json");
  EXPECT_EQ(std::string(ok.body.begin(), ok.body.end()), "\"printDialog\"");
  EXPECT_EQ(header(ok, "Access-Control-Allow-Origin"), kOrigin);
  const auto err = ipc_reply(std::unexpected(std::string("no update is staged")), kOrigin);
  EXPECT_EQ(err.status, 400);
  EXPECT_EQ(err.content_type, "text/plain; charset=utf-8");
  EXPECT_EQ(std::string(err.body.begin(), err.body.end()), "no update is staged");

  SchemeRequest preflight;
  preflight.method = "OPTIONS";
  preflight.headers = {{"Origin", std::string(kOrigin)},
                       {"Access-Control-Request-Headers", "content-type,x-version"}};
  ASSERT_EQ(parse_ipc_request(preflight, kOrigin, kKey).kind, IpcParse::Kind::preflight);
  const auto pre = ipc_preflight_reply(preflight, kOrigin);
  EXPECT_EQ(header(pre, "Access-Control-Allow-Headers"), "content-type,x-version");
  EXPECT_EQ(header(pre, "Access-Control-Allow-Methods"), "POST");
}

TEST(Channels, MessagesAreNumberedPerChannelAndEventsReachOnlyTheirListeners) {
  std::vector<std::string> scripts;
  Channels channels([&](std::string s) { scripts.push_back(std::move(s)); });
  channels.send({3}, "a");
  channels.send({4}, "b");
  channels.send({3}, {{"n", "\xe5\x90\xaf"}});
  EXPECT_EQ(scripts, (std::vector<std::string>{
                         Channels::delivery_script(3, 0, "a"), Channels::delivery_script(4, 0, "b"),
                         Channels::delivery_script(3, 1, {{"n", "\xe5\x90\xaf"}})}));
  EXPECT_NE(scripts[2].find("\\u542f"), std::string::npos) << "non-ASCII travels escaped";

  scripts.clear();
  EventHub events(channels);
  const auto first = events.listen("window:resized", {10});
  events.listen("other", {11});
  events.emit("window:resized", {{"width", 1}});
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_NE(scripts[0].find("__deliver(10,0,"), std::string::npos);
  events.unlisten("window:resized", first);
  events.emit("window:resized", {{"width", 2}});
  EXPECT_EQ(scripts.size(), 1u);
  // A new document starts numbering afresh.
  channels.forget_all();
  channels.send({11}, 1);
  EXPECT_NE(scripts.back().find("__deliver(11,0,"), std::string::npos);
}
