// Window control of the calling window (the main window is the only one) and its read-only
// queries. Commands that change the window in other ways are in the command table, refused.
#include "shell/commands/command_context.hpp"

namespace corvane::shell {

namespace {

// Resolves the calling window or fails the way a caller without one does.
std::expected<platform::Window*, std::string> calling_window(CommandContext& ctx) {
  if (ctx.window == nullptr) return std::unexpected(std::string("window not found"));
  return ctx.window;
}

}  // namespace

void add_window_commands(bridge::Dispatcher& d, CommandContext& ctx) {
  const auto action = [&ctx](platform::Window::Done (platform::Window::*act)()) {
    return answering([&ctx, act](Invocation&) -> Reply {
      auto w = calling_window(ctx);
      if (!w) return std::unexpected(w.error());
      if (auto done = ((*w)->*act)(); !done) return std::unexpected(done.error());
      return nullptr;
    });
  };
  d.add("window:minimize", action(&platform::Window::minimize));
  d.add("window:toggle_maximize", action(&platform::Window::toggle_maximize));
  d.add("window:close", action(&platform::Window::close));
  d.add("window:start_dragging", action(&platform::Window::start_dragging));

  // Read-only queries: each answers one field of the window's state.
  const auto query = [&ctx](std::string field) {
    return answering([&ctx, field](Invocation&) -> Reply {
      auto w = calling_window(ctx);
      if (!w) return std::unexpected(w.error());
      auto state = (*w)->state();
      if (!state) return std::unexpected(state.error());
      return state->value(field, nlohmann::ordered_json());
    });
  };
  for (const char* field :
       {"is_maximized", "is_minimized", "is_fullscreen", "is_focused", "is_visible", "inner_size",
        "outer_size", "inner_position", "outer_position", "scale_factor", "current_monitor",
        "title", "theme"}) {
    d.add(std::string("window:") + field, query(field));
  }
}

}  // namespace corvane::shell
