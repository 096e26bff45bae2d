#include <gtest/gtest.h>

#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "shell/bridge/args.hpp"
#include "shell/bridge/dispatcher.hpp"
#include "shell/commands/command_table.hpp"

using namespace corvane::shell::bridge;

namespace {

// A stand-in for the main thread's event loop: posted tasks wait until the test runs them.
struct MainQueue {
  std::mutex mutex;
  std::deque<std::function<void()>> tasks;
  void post(std::function<void()> t) {
    std::lock_guard lock(mutex);
    tasks.push_back(std::move(t));
  }
  bool run_one() {
    std::function<void()> t;
    {
      std::lock_guard lock(mutex);
      if (tasks.empty()) return false;
      t = std::move(tasks.front());
      tasks.pop_front();
    }
    t();
    return true;
  }
};

struct Harness {
  MainQueue main;
  TaskPool pool{2};
  // The program's own table: fs:exists is granted, fs:remove refused, app_update_check runs on
  // the pool.
  Dispatcher dispatcher{corvane::shell::command_table(), pool,
                        [this](auto t) { main.post(std::move(t)); }};
  int ran = 0;

  Harness() {
    dispatcher.add("web_update_status", answering([this](Invocation&) -> Reply {
                     ++ran;
                     return nlohmann::ordered_json{{"ok", true}};
                   }));
    dispatcher.add("fs:exists", answering([this](Invocation&) -> Reply {
                     ++ran;
                     return true;
                   }));
    dispatcher.add("fs:remove", answering([this](Invocation&) -> Reply {
                     ++ran;
                     return nullptr;
                   }));
  }

  std::optional<Reply> call(std::string name,
                            nlohmann::ordered_json args = nlohmann::ordered_json::object()) {
    std::optional<Reply> got;
    Invocation inv;
    inv.command = std::move(name);
    inv.args = std::move(args);
    dispatcher.dispatch(std::move(inv), [&got](Reply r) { got = std::move(r); });
    return got;
  }
};

}  // namespace

TEST(Dispatcher, UnknownNamesAreNotFoundAndNamesAreCaseSensitive) {
  Harness h;
  for (const char* name : {"web_update_Status", "WEB_UPDATE_STATUS", "nothing", "", "fs:Exists"}) {
    const auto r = h.call(name);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->error(), std::string("Command ") + name + " not found");
  }
  EXPECT_EQ(h.ran, 0);
  EXPECT_EQ(h.call("web_update_status")->value(), (nlohmann::ordered_json{{"ok", true}}));
}

TEST(Dispatcher, BuiltInCommandsRunOnlyAsFarAsTheCapabilityAllows) {
  Harness h;
  EXPECT_EQ(h.call("fs:remove")->error(), "Command fs:remove not allowed by ACL");
  EXPECT_EQ(h.ran, 0) << "a refused command must not run";
  EXPECT_EQ(h.call("fs:exists")->value(), true);
  EXPECT_EQ(h.ran, 1);
}

TEST(Dispatcher, PoolCommandsRunOffTheMainThreadAndAnswerOnIt) {
  Harness h;
  std::promise<std::thread::id> body_thread;
  h.dispatcher.add("app_update_check", answering([&](Invocation& c) -> Reply {
                     body_thread.set_value(std::this_thread::get_id());
                     auto endpoint = Args(c).string("endpoint");
                     if (!endpoint) return std::unexpected(endpoint.error());
                     return *endpoint;
                   }));
  std::optional<Reply> got;
  std::thread::id reply_thread;
  Invocation inv;
  inv.command = "app_update_check";
  inv.args = {{"endpoint", "https://x.example"}};
  h.dispatcher.dispatch(std::move(inv), [&](Reply r) {
    reply_thread = std::this_thread::get_id();
    got = std::move(r);
  });
  EXPECT_NE(body_thread.get_future().get(), std::this_thread::get_id());
  // Nothing is answered until the main loop runs the posted reply.
  while (!h.main.run_one()) std::this_thread::yield();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->value(), "https://x.example");
  EXPECT_EQ(reply_thread, std::this_thread::get_id());
}

TEST(Dispatcher, ABodyMayLeaveACallUnanswered) {
  Harness h;
  h.dispatcher.add("app_restart", [](Invocation&, Responder) { /* never answers */ });
  EXPECT_FALSE(h.call("app_restart").has_value());
}

TEST(Args, FrameworkTextsForMissingAndMistypedArguments) {
  const auto call = [](nlohmann::ordered_json args) {
    Invocation inv;
    inv.command = "export_pdf";
    inv.args = std::move(args);
    return inv;
  };
  struct Case {
    nlohmann::ordered_json args;
    std::string error;  // empty: the read succeeds
  };
  for (const Case& c : std::vector<Case>{
           {{{"path", "a.pdf"}}, ""},
           {{{"path", nullptr}}, ""},
           {nlohmann::ordered_json::object(), ""},
           {{{"path", 5}},
            "invalid args `path` for command `export_pdf`: invalid type: number `5`, expected a "
            "string or null"},
           {{{"path", true}},
            "invalid args `path` for command `export_pdf`: invalid type: boolean `true`, "
            "expected a string or null"},
           {{{"path", {1, 2}}},
            "invalid args `path` for command `export_pdf`: invalid type: array, expected a "
            "string or null"},
       }) {
    const Invocation inv = call(c.args);
    const auto r = Args(inv).string_or_null("path");
    if (c.error.empty()) {
      EXPECT_TRUE(r.has_value()) << c.args;
    } else {
      ASSERT_FALSE(r.has_value()) << c.args;
      EXPECT_EQ(r.error(), c.error);
    }
  }
  Invocation inv = call(nlohmann::ordered_json::object());
  inv.command = "app_update_check";
  EXPECT_EQ(Args(inv).string("endpoint").error(),
            "command app_update_check missing required key endpoint");
  inv.args = nlohmann::ordered_json::parse(R"({"onProgress": {"__corvaneChannel": 7}})");
  const auto channel = Args(inv).channel("onProgress");
  ASSERT_TRUE(channel.has_value()) << channel.error();
  EXPECT_EQ(channel->id, 7u);
  inv.args = {{"onProgress", "7"}};
  EXPECT_EQ(Args(inv).channel("onProgress").error(),
            "invalid args `onProgress` for command `app_update_check`: invalid type: string "
            "\"7\", expected a channel");
  // A raw body carries no named arguments at all.
  inv.raw = true;
  EXPECT_EQ(Args(inv).string("endpoint").error(),
            "command app_update_check missing required key endpoint");
}
