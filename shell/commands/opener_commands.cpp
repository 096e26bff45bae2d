// The opener: URLs with http, https, mailto or tel go to the system's handler; a file can be
// shown in the file manager.

#include "shell/commands/command_context.hpp"
#include "shell/commands/url_scope.hpp"

namespace corvane::shell {

void add_opener_commands(bridge::Dispatcher& d, CommandContext& /*ctx*/) {
  d.add("opener:open_url", answering([](Invocation& call) -> Reply {
          auto url = Args(call).string("url");
          if (!url) return std::unexpected(url.error());
          if (!opener_allows_url(*url)) {
            return std::unexpected("not allowed to open url " + *url);
          }
          if (auto opened = platform::Desktop::open_url(*url); !opened) {
            return std::unexpected(opened.error());
          }
          return nullptr;
        }));
  d.add("opener:reveal_item_in_dir", answering([](Invocation& call) -> Reply {
          auto path = Args(call).string("path");
          if (!path) return std::unexpected(path.error());
          if (auto shown = platform::Desktop::reveal_in_file_manager(*path); !shown) {
            return std::unexpected(shown.error());
          }
          return nullptr;
        }));
}

}  // namespace corvane::shell
