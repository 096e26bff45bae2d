// The five web-update commands: thin bridges to the shared WebUpdates manager.
#include "shell/commands/command_context.hpp"

namespace corvane::shell {

void add_web_update_commands(bridge::Dispatcher& d, CommandContext& ctx) {
  d.add("web_update_status", answering([&ctx](Invocation&) -> Reply {
          return ctx.updates->status(ctx.config.version, ctx.dev);
        }));
  d.add("web_update_confirm", answering([&ctx](Invocation&) -> Reply {
          ctx.updates->confirm();
          return nullptr;
        }));
  d.add("web_update_install", answering([&ctx](Invocation& call) -> Reply {
          web_update::InstallRequest request;
          request.raw_body = call.raw;
          request.body = call.body;
          request.version = call.header("x-version");
          request.signature = call.header("x-signature");
          request.native_api = call.header("x-native-api");
          auto installed = ctx.updates->install(request, ctx.config.updater_public_key);
          if (!installed) return std::unexpected(installed.error());
          return nlohmann::ordered_json(*installed);
        }));
  d.add("web_update_apply", answering([&ctx](Invocation&) -> Reply {
          if (auto applied = ctx.updates->apply(); !applied) {
            return std::unexpected(applied.error());
          }
          return nullptr;
        }));
  d.add("web_update_reset", answering([&ctx](Invocation&) -> Reply {
          ctx.updates->reset();
          return nullptr;
        }));
}

}  // namespace corvane::shell
