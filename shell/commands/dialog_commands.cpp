// Open and save dialogs. What the user picks is added to the file scope for this run, so the
// page may then write there. The dialog answers later, when the user closes it.
#include "shell/bridge/framework_errors.hpp"
#include "shell/commands/command_context.hpp"

namespace corvane::shell {

namespace {

std::expected<platform::DialogOptions, std::string> read_options(const Invocation& call) {
  const Args args(call);
  platform::DialogOptions o;
  auto title = args.string_or_null("title");
  if (!title) return std::unexpected(title.error());
  o.title = title->value_or("");
  auto default_path = args.string_or_null("defaultPath");
  if (!default_path) return std::unexpected(default_path.error());
  if (*default_path) o.default_path = std::filesystem::path(**default_path);
  auto directory = args.boolean_or("directory", false);
  if (!directory) return std::unexpected(directory.error());
  o.directory = *directory;
  auto multiple = args.boolean_or("multiple", false);
  if (!multiple) return std::unexpected(multiple.error());
  o.multiple = *multiple;
  const nlohmann::ordered_json filters = args.value("filters");
  if (filters.is_array()) {
    for (const auto& f : filters) {
      if (!f.is_object()) continue;
      platform::FileFilter filter;
      filter.name = f.value("name", "");
      if (f.contains("extensions") && f["extensions"].is_array()) {
        for (const auto& e : f["extensions"]) {
          if (e.is_string()) filter.extensions.push_back(e.get<std::string>());
        }
      }
      o.filters.push_back(std::move(filter));
    }
  } else if (!filters.is_null()) {
    return std::unexpected(
        bridge::invalid_args("filters", call.command, "invalid type, expected an array"));
  }
  return o;
}

}  // namespace

void add_dialog_commands(bridge::Dispatcher& d, CommandContext& ctx) {
  d.add("dialog:open", [&ctx](Invocation& call, Responder respond) {
    auto options = read_options(call);
    if (!options) return respond(std::unexpected(options.error()));
    if (ctx.window == nullptr) {
      return respond(std::unexpected(std::string("window not found")));
    }
    const bool multiple = options->multiple;
    auto shown = ctx.window->open_dialog(*options, [&ctx, respond, multiple](auto picks) {
      if (picks.empty()) return respond(nullptr);
      nlohmann::ordered_json out = nlohmann::ordered_json::array();
      for (const auto& p : picks) {
        ctx.scope.allow(p);
        out.push_back(p.string());
      }
      respond(multiple ? out : out.front());
    });
    if (!shown) respond(std::unexpected(shown.error()));
  });
  d.add("dialog:save", [&ctx](Invocation& call, Responder respond) {
    auto options = read_options(call);
    if (!options) return respond(std::unexpected(options.error()));
    if (ctx.window == nullptr) {
      return respond(std::unexpected(std::string("window not found")));
    }
    auto shown = ctx.window->save_dialog(*options, [&ctx, respond](auto pick) {
      if (!pick) return respond(nullptr);
      ctx.scope.allow(*pick);
      respond(pick->string());
    });
    if (!shown) respond(std::unexpected(shown.error()));
  });
}

}  // namespace corvane::shell
