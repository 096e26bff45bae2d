#include "shell/app.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "shell/app_config.hpp"
#include "shell/bridge/bridge_script.hpp"
#include "shell/bridge/channels.hpp"
#include "shell/bridge/dispatcher.hpp"
#include "shell/bridge/invoke_key.hpp"
#include "shell/bridge/ipc_protocol.hpp"
#include "shell/build_settings.hpp"
#include "shell/commands/command_context.hpp"
#include "shell/commands/command_table.hpp"
#include "shell/commands/url_scope.hpp"
#include "shell/data_layout.hpp"
#include "shell/fs_scope/file_scope.hpp"
#include "shell/fs_scope/persisted_scopes.hpp"
#include "shell/page_server.hpp"
#include "shell/platform/host.hpp"
#include "web_update/bundle_assets.hpp"
#include "web_update/web_updates.hpp"

namespace corvane::shell {

namespace {

[[noreturn]] void fail_setup(std::string_view reason) {
  std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %.*s\n",
               static_cast<int>(reason.size()), reason.data());
  std::exit(1);
}

// Outside the setup step (no display, no webview, the event loop could not run).
[[noreturn]] void fail_run(std::string_view reason) {
  std::fprintf(stderr, "error occurred while running the application: %.*s\n",
               static_cast<int>(reason.size()), reason.data());
  std::exit(1);
}

// "http://localhost:5173/x" -> "http://localhost:5173".
std::string origin_of(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::string(url);
  const auto path = url.find('/', scheme_end + 3);
  return std::string(url.substr(0, path));
}

}  // namespace

int run_app(int argc, char** argv, const PageTable& builtin_page) {
  // Configuration, fixed at build time.
  const AppConfig config = build_app_config();
  const bool dev = std::string_view(kDevServer).size() > 0;
  const std::string page_origin = dev ? origin_of(kDevServer) : std::string(bridge::kPageOrigin);

  // Executable path and the data layout beside it or in the user's data folder.
  const auto exe = platform::Desktop::executable_path();
  const DataLayout layout =
      choose_data_layout(exe ? std::optional(exe->parent_path()) : std::nullopt,
                         platform::Desktop::user_data_dir(), platform::Desktop::temp_dir());

  // The web-update manager starts before any window exists; the page server asks it first.
  const std::shared_ptr<web_update::WebUpdates> updates =
      web_update::WebUpdates::init(layout.updates_dir, layout.portable);
  const web_update::BundleAssets assets(updates->active_dir(), builtin_page);

  // Facilities, in order: opener (link behaviour in the bridge script, URL scope),
  // dialogs, file system with its scope, persisted scopes (installed layout only), updater
  // (its key comes from the configuration).
  FileScope scope(platform::Desktop::downloads_dir());
  if (layout.persisted_scope_file) {
    for (const auto& p : load_persisted_scopes(*layout.persisted_scope_file)) scope.allow(p);
    scope.on_grant([file = *layout.persisted_scope_file](const auto& grants) {
      save_persisted_scopes(file, grants);
    });
  }

  // The bridge: the window fills in its main-thread poster once it exists.
  platform::Window* window = nullptr;
  const auto post_to_main = [&window](std::function<void()> task) {
    if (window != nullptr) (void)window->post_to_main(std::move(task));
  };
  bridge::Channels channels([&window](std::string script) {
    if (window == nullptr) return;
    // A page that has gone drops what arrives for it.
    (void)window->post_to_main([&window, script = std::move(script)]() mutable {
      if (window != nullptr) (void)window->evaluate_in_page(std::move(script));
    });
  });
  bridge::EventHub events(channels);
  OpenFiles open_files;
  bridge::TaskPool pool(2);
  bridge::Dispatcher dispatcher(command_table(), pool, post_to_main);
  CommandContext ctx{config, updates, scope, channels, events, open_files, dev, {argv, argv + argc},
                     nullptr};
  add_all_commands(dispatcher, ctx);
  if (const auto faults = dispatcher.registration_faults(); !faults.empty()) {
    for (const auto& fault : faults) std::fprintf(stderr, "%s\n", fault.c_str());
    std::abort();  // a build whose commands and table disagree must not start
  }

  // Setup step: the one configured window.
  if (config.windows.empty()) fail_setup("no window configured");
  platform::HostOptions options;
  options.window = config.windows.front();
  options.start_url = dev ? std::string(kDevServer)
                          : std::string(bridge::kPageOrigin) + "/" + options.window.document;
  if (layout.portable) options.webview_data_dir = layout.webview_data_dir;
  // The only argument the shell understands: WebKitWebDriver passes it when a test drives
  // the window.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--automation") options.automation = true;
  }

  const std::string invoke_key = bridge::make_invoke_key();
  options.document_start_script = bridge::bridge_script(invoke_key, page_origin);
  options.script_origin = page_origin;
  // Built beside the executable; a copy of the executable without it still works, with byte
  // bodies of calls taking the slower scheme path.
  if (exe) options.web_extension_dir = exe->parent_path() / "web-extensions";
  options.bridge_scheme = std::string(bridge::kIpcScheme);
  // A development page comes from the dev server, which has its assets; the page fetches them.
  if (!dev) {
    options.page_assets = [&assets](std::string_view uri_path) {
      return read_page_asset(assets, uri_path);
    };
  }

  // Inline scripts are allowed by the built-in page's hashes, also in a downloaded bundle's
  // documents: one whose inline scripts differ is refused them, and must start without them.
  const PagePolicy policy{config.content_security_policy, [&builtin_page](std::string_view key) {
                            return builtin_page.script_hashes(key);
                          }};
  options.schemes.emplace_back(
      "corvane", [&assets, policy](platform::SchemeRequest r, platform::SchemeResponder respond) {
        respond(serve_page(assets, r.path, policy));
      });
  options.schemes.emplace_back(
      std::string(bridge::kIpcScheme),
      [&dispatcher, &invoke_key, &page_origin](platform::SchemeRequest r,
                                               platform::SchemeResponder respond) {
        if (!r.from_main_view) return respond(bridge::ipc_refusal("forbidden", page_origin));
        const platform::SchemeRequest copy_for_preflight{r.method,  r.uri, r.path,
                                                         r.headers, {},    r.from_main_view};
        bridge::IpcParse parsed = bridge::parse_ipc_request(std::move(r), page_origin, invoke_key);
        switch (parsed.kind) {
          case bridge::IpcParse::Kind::refused:
            return respond(bridge::ipc_refusal(parsed.refusal, page_origin));
          case bridge::IpcParse::Kind::preflight:
            return respond(bridge::ipc_preflight_reply(copy_for_preflight, page_origin));
          case bridge::IpcParse::Kind::invocation:
            dispatcher.dispatch(std::move(parsed.call),
                                [respond, &page_origin](bridge::Reply reply) {
                                  respond(bridge::ipc_reply(reply, page_origin));
                                });
            return;
        }
      });

  options.events.resized = [&events](int width, int height, bool maximized) {
    events.emit("window:resized", {{"width", width}, {"height", height}, {"maximized", maximized}});
  };
  options.events.page_changed = [&events, &channels, &open_files] {
    events.forget_all();
    channels.forget_all();
    open_files.close_all();
  };
  options.events.new_window_requested = [](const std::string& url) {
    if (opener_allows_url(url)) (void)platform::Desktop::open_url(url);
  };

  auto result = platform::run(std::move(options), [&](platform::Window& w) {
    window = &w;
    ctx.window = &w;
  });
  window = nullptr;
  ctx.window = nullptr;
  if (!result && result.error().in_setup) fail_setup(result.error().text);
  if (!result) fail_run(result.error().text);
  return *result;
}

}  // namespace corvane::shell
