#include "shell/commands/command_table.hpp"

#include <gtest/gtest.h>

#include <future>
#include <set>

#include "shell/app_config.hpp"
#include "shell/bridge/dispatcher.hpp"
#include "shell/commands/command_context.hpp"

namespace corvane::shell {
namespace {

using bridge::CommandInfo;
using bridge::Runs;

// The command bodies as start-up registers them, without a window or a web-update manager:
// registration only stores the bodies.
struct Registered {
  explicit Registered(AppConfig c = build_app_config()) : config(std::move(c)) {
    add_all_commands(dispatcher, ctx);
  }

  AppConfig config;
  FileScope scope{std::nullopt};
  bridge::Channels channels{[](std::string) {}};
  bridge::EventHub events{channels};
  OpenFiles open_files;
  CommandContext ctx{config, nullptr, scope, channels, events, open_files, false, {}, nullptr};
  bridge::TaskPool pool{1};
  // Replies come back on the pool's thread; the tests wait for them.
  bridge::Dispatcher dispatcher{command_table(), pool, [](auto task) { task(); }};

  Reply call(std::string name, nlohmann::ordered_json args) {
    std::promise<Reply> reply;
    Invocation inv;
    inv.command = std::move(name);
    inv.args = std::move(args);
    dispatcher.dispatch(std::move(inv), [&reply](Reply r) { reply.set_value(std::move(r)); });
    return reply.get_future().get();
  }
};

TEST(CommandTable, EveryCallableEntryHasABodyAndEveryBodyAnEntry) {
  const Registered registered;
  EXPECT_EQ(registered.dispatcher.registration_faults(), std::vector<std::string>{});
}

TEST(CommandTable, HoldsTheProgramsNineCommandsAndWhereTheyRun) {
  std::map<std::string_view, Runs> own;
  for (const CommandInfo& c : command_table().rows()) {
    if (c.origin == bridge::Origin::own) {
      own.emplace(c.name, c.runs);
      EXPECT_TRUE(c.allowed) << c.name;
    } else {
      EXPECT_EQ(c.runs, Runs::main_thread) << c.name;
    }
  }
  EXPECT_EQ(own, (std::map<std::string_view, Runs>{
                     {"app_restart", Runs::main_thread},
                     {"app_update_check", Runs::task_pool},
                     {"app_update_install", Runs::task_pool},
                     {"export_pdf", Runs::main_thread},
                     {"web_update_apply", Runs::main_thread},
                     {"web_update_confirm", Runs::main_thread},
                     {"web_update_install", Runs::main_thread},
                     {"web_update_reset", Runs::main_thread},
                     {"web_update_status", Runs::main_thread},
                 }));
}

TEST(CommandTable, RegistrationFaultsNameStrayBodiesMissingBodiesAndDoubleEntries) {
  const bridge::CommandTable table({CommandInfo::own("a"), CommandInfo::granted("b"),
                                    CommandInfo::refused("c"), CommandInfo::own("a")});
  bridge::TaskPool pool(1);
  bridge::Dispatcher d(table, pool, [](auto task) { task(); });
  const auto body = [](Invocation&, Responder) {};
  d.add("a", body);
  d.add("z", body);
  // A refused entry needs no body: the capability answers for it.
  EXPECT_EQ(d.registration_faults(), (std::vector<std::string>{
                                         "command z has a body but no entry in the command table",
                                         "command b is in the table without a body",
                                         "command a is in the command table twice",
                                     }));
}

TEST(CommandTable, AppUpdateCommandsReadTheirArgumentsThroughTheBridge) {
  Registered registered(build_app_config());
  struct Case {
    std::string command;
    nlohmann::ordered_json args;
    std::string error;
  };
  // Endpoints that are not absolute URLs stop each command before any network access.
  const std::vector<Case> cases{
      {"app_update_check", nlohmann::ordered_json::object(),
       "command app_update_check missing required key endpoint"},
      {"app_update_check", {{"endpoint", "latest.json"}}, "invalid update URL: "},
      {"app_update_install",
       {{"endpoint", "https://u.test/latest.json"}, {"onProgress", "nope"}},
       "invalid args `onProgress` for command `app_update_install`: invalid type: string "
       "\"nope\", expected a channel"},
      {"app_update_install",
       nlohmann::ordered_json::parse(
           R"({"endpoint": "latest.json", "onProgress": {"__corvaneChannel": 3}})"),
       "invalid update URL: "},
  };
  for (const Case& c : cases) {
    const Reply reply = registered.call(c.command, c.args);
    ASSERT_FALSE(reply.has_value()) << c.command << " " << c.args;
    EXPECT_TRUE(reply.error().starts_with(c.error)) << reply.error();
  }
}

}  // namespace
}  // namespace corvane::shell
