// The one interface between the shell and the platform's window and webview.
// Everything platform-specific lives under shell/platform/<os>/ behind these declarations.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/app_config.hpp"
#include "shell/platform/scheme.hpp"

namespace corvane::shell::platform {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without dots; "*" for any
};

struct DialogOptions {
  std::string title;
  std::optional<std::filesystem::path> default_path;
  std::vector<FileFilter> filters;
  bool directory = false;  // pick folders instead of files (open dialog only)
  bool multiple = false;   // open dialog only
};

// Everything the shell's commands ask of the running window and of the desktop. All methods
// are called on the main thread except post_to_main. Each gives its result or the text of why
// it failed, which the commands pass on to the page.
class Window {
 public:
  // What an operation that gives nothing back ends with.
  using Done = std::expected<void, std::string>;

  virtual ~Window() = default;

  // Thread-safe: runs `task` on the main thread at the next turn of the event loop.
  virtual Done post_to_main(std::function<void()> task) = 0;
  // Runs `script` in the page's main frame; fails when the page is gone.
  virtual Done evaluate_in_page(std::string script) = 0;
  // Asks the page to print itself (window.print()); fails when the webview cannot take it.
  virtual Done print_page() = 0;

  virtual Done minimize() = 0;
  virtual Done toggle_maximize() = 0;
  virtual Done close() = 0;
  // Starts a system move of the window from the latest primary-button press in the webview.
  virtual Done start_dragging() = 0;
  // Sizes, positions, monitor, scale factor, state flags, title and theme.
  virtual std::expected<nlohmann::ordered_json, std::string> state() const = 0;

  // Native dialogs; `done` gets the picks (empty when cancelled), on the main thread. Fails,
  // without calling `done`, when the dialog cannot be shown.
  virtual Done open_dialog(const DialogOptions& options,
                           std::function<void(std::vector<std::filesystem::path>)> done) = 0;
  virtual Done save_dialog(const DialogOptions& options,
                           std::function<void(std::optional<std::filesystem::path>)> done) = 0;
};

// The desktop around the window: known folders, the system's handlers, restarting.
struct Desktop {
  static std::optional<std::filesystem::path> executable_path();
  // The per-user data folder (XDG_DATA_HOME, else ~/.local/share); nothing when unknown.
  static std::optional<std::filesystem::path> user_data_dir();
  static std::filesystem::path temp_dir();
  static std::optional<std::filesystem::path> downloads_dir();
  static std::expected<void, std::string> open_url(const std::string& url);
  static std::expected<void, std::string> reveal_in_file_manager(const std::filesystem::path& p);
  // Starts a new process of this executable with the same arguments. The caller then exits.
  static std::expected<void, std::string> spawn_self(const std::vector<std::string>& args);
  // Writes a verified application installer to a private temporary file and starts it in
  // passive mode with the request to start the program again when done. The caller then exits
  // with code 0 so that the installer can replace the program.
  static std::expected<void, std::string> start_installer(std::span<const std::uint8_t> installer);
};

// Events the window reports to the shell, on the main thread.
struct WindowEvents {
  std::function<void(int width, int height, bool maximized)> resized;
  // A new document started loading in the main frame (its channels and listeners are gone).
  std::function<void()> page_changed;
  // A link asked for a new window; the shell decides what happens to its URL.
  std::function<void(const std::string& url)> new_window_requested;
};

// The bytes of one page asset, by URL path (still percent-encoded).
using PageAssetReader = std::function<PageAsset(std::string_view uri_path)>;

struct HostOptions {
  WindowConfig window;
  std::string start_url;
  // Where the webview keeps local storage, cache and cookies; unset = the platform default.
  std::optional<std::filesystem::path> webview_data_dir;
  // Lets a WebDriver session take control of the main window (test runs only).
  bool automation = false;
  // Custom URL schemes, each registered as secure and CORS-enabled.
  std::vector<std::pair<std::string, SchemeHandler>> schemes;
  // Injected at document start into the top frame of documents from `script_origin` only.
  std::string document_start_script;
  std::string script_origin;
  // Folder of the web-process extension that hands byte bodies of calls to `bridge_scheme`
  // over in memory files. Without it those bodies travel as ordinary scheme requests.
  std::optional<std::filesystem::path> web_extension_dir;
  std::string bridge_scheme;
  // With the extension: what the page origin's main frame reads through the asset hand-over.
  PageAssetReader page_assets;
  WindowEvents events;
};

// Why the host stopped without running its loop to the end: while building the main window and
// its webview (the setup step), or outside it (no display, no webview runtime).
struct HostFailure {
  bool in_setup = false;
  std::string text;
};

// Builds the main window (the setup step) and runs the event loop until it quits. `ready`
// runs once the window exists, before the page loads. Returns the loop's exit code, or why it
// could not run.
std::expected<int, HostFailure> run(HostOptions options, const std::function<void(Window&)>& ready);

// Leaves the event loop with `code` (no further turn is needed by the caller).
void quit(int code);

}  // namespace corvane::shell::platform
