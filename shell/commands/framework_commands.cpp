// Framework defaults the page may use: path helpers, application information, events and
// resource release.
#include "shell/commands/command_context.hpp"

namespace corvane::shell {

void add_framework_commands(bridge::Dispatcher& d, CommandContext& ctx) {
  d.add("path:download_dir", answering([](Invocation&) -> Reply {
          auto dir = platform::Desktop::downloads_dir();
          if (!dir) return std::unexpected(std::string("unknown path"));
          return dir->string();
        }));

  d.add("app:info", answering([&ctx](Invocation&) -> Reply {
          return nlohmann::ordered_json{{"name", ctx.config.product_name},
                                        {"version", ctx.config.version},
                                        {"identifier", ctx.config.identifier}};
        }));

  d.add("event:listen", answering([&ctx](Invocation& call) -> Reply {
          const Args args(call);
          auto event = args.string("event");
          if (!event) return std::unexpected(event.error());
          auto handler = args.channel("handler");
          if (!handler) return std::unexpected(handler.error());
          return ctx.events.listen(*event, *handler);
        }));
  d.add("event:unlisten", answering([&ctx](Invocation& call) -> Reply {
          const Args args(call);
          auto event = args.string("event");
          if (!event) return std::unexpected(event.error());
          auto id = args.unsigned_integer("id");
          if (!id) return std::unexpected(id.error());
          ctx.events.unlisten(*event, *id);
          return nullptr;
        }));
  // With one window, emitting to a target is emitting to everyone.
  for (const char* name : {"event:emit", "event:emit_to"}) {
    d.add(name, answering([&ctx](Invocation& call) -> Reply {
            const Args args(call);
            auto event = args.string("event");
            if (!event) return std::unexpected(event.error());
            ctx.events.emit(*event, args.value("payload"));
            return nullptr;
          }));
  }

  d.add("resources:close", answering([&ctx](Invocation& call) -> Reply {
          auto rid = Args(call).unsigned_integer("rid");
          if (!rid) return std::unexpected(rid.error());
          if (!ctx.open_files.close(*rid)) {
            return std::unexpected("resource id " + std::to_string(*rid) + " is invalid");
          }
          return nullptr;
        }));
}

}  // namespace corvane::shell
