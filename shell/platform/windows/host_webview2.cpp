// Win32 + WebView2 implementation of the platform host: the frameless main window, its
// webview, the custom schemes, script injection, window control, dialogs and printing.
#include <windows.h>
// After windows.h:
#include <dwmapi.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <atomic>
#include <memory>

#include "shell/platform/host.hpp"
#include "shell/platform/windows/com_support.hpp"
#include "shell/platform/windows/environment_options.hpp"
#include "shell/platform/windows/known_folders.hpp"
#include "shell/platform/windows/scheme_webview2.hpp"
#include "shell/platform/windows/webview_focus.hpp"
#include "shell/platform/windows/wide_text.hpp"
#include "shell/platform/windows/window_frame.hpp"

namespace corvane::shell::platform {

namespace {

// Private message whose LPARAM is a heap-allocated std::function. Only post_to_main may send it,
// because window_proc runs and deletes whatever the pointer refers to.
constexpr UINT kRunTask = WM_APP + 1;
constexpr wchar_t kWindowClass[] = L"CorvaneMainWindow";
constexpr int kIconResource = 32512;
// Names the per-user folder the webview keeps its data in when the shell assigns none.
constexpr wchar_t kIdentifier[] = L"com.velk.corvane";
constexpr wchar_t kRuntimeMissing[] =
    L"Could not find the WebView2 Runtime. Install the Evergreen WebView2 Runtime from "
    L"https://developer.microsoft.com/microsoft-edge/webview2/ and start the program again.";

// Set by the first call to run and never cleared, so a later call is refused even when the first
// one failed.
std::atomic<bool> g_main_window_created{false};
// Kept beside the quit message so that a WM_DESTROY handled after quit posts the same code again
// rather than 0.
int g_exit_code = 0;

using CreateEnvironmentFn =
    HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

std::string hresult_text(HRESULT hr) {
  return system_error_text(static_cast<unsigned long>(hr));
}

// Holds the window handle without owning it: window_proc and run see to its destruction. The
// controller and webview stay empty until on_controller_ready fills them, so methods that use the
// webview check it first.
class Win32MainWindow final : public Window {
 public:
  explicit Win32MainWindow(HWND hwnd) : hwnd_(hwnd) {}

  // A window message carries only integers, so the task moves to the heap and its address travels
  // as LPARAM. Once the post succeeds the kRunTask handler owns it; if it fails, ownership stays
  // here and the task is deleted unrun. PostMessageW may be called from another thread, which
  // makes this the way back to the window's thread.
  Done post_to_main(std::function<void()> task) override {
    auto* boxed = new std::function<void()>(std::move(task));
    if (!PostMessageW(hwnd_, kRunTask, 0, reinterpret_cast<LPARAM>(boxed))) {
      delete boxed;
      return std::unexpected(std::string("the window is gone"));
    }
    return {};
  }

  // Success means only that the webview accepted the script. With no completion handler, its
  // result and any exception it throws are not reported. WebView2 expects this call on the thread
  // that created the webview.
  Done evaluate_in_page(std::string script) override {
    if (!webview) return std::unexpected(std::string("the webview is gone"));
    const HRESULT hr = webview->ExecuteScript(widen(script).c_str(), nullptr);
    if (FAILED(hr)) return std::unexpected(hresult_text(hr));
    return {};
  }

  Done print_page() override {
    if (!webview) return std::unexpected(std::string("the webview is gone"));
    // window.print() in the main frame opens the webview's own print dialog for the current
    // document; it runs after the current request has been answered.
    return post_to_main([this] {
      // Checked again because the task runs later, when the webview may already have been
      // released.
      if (webview) webview->ExecuteScript(L"window.print()", nullptr);
    });
  }

  Done minimize() override {
    ShowWindow(hwnd_, SW_MINIMIZE);
    return {};
  }
  Done toggle_maximize() override {
    ShowWindow(hwnd_, IsZoomed(hwnd_) ? SW_RESTORE : SW_MAXIMIZE);
    return {};
  }
  Done close() override {
    // Posted rather than sent, so the caller returns before the window starts to close.
    // DefWindowProcW answers WM_CLOSE by destroying the window, which leads to WM_DESTROY and the
    // end of the loop.
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    return {};
  }
  Done start_dragging() override {
    // The high bit tells whether the button is down at this moment. The request arrives after the
    // page saw the press, so the button may have been let go by now, and a move must not begin
    // without it.
    if ((GetAsyncKeyState(VK_LBUTTON) & 0x8000) == 0) {
      return std::unexpected(std::string("no mouse button is held"));
    }
    // Mouse capture has to be given up first, or the system's move loop would not get the mouse.
    // The message then imitates a press on a title bar, and SendMessageW returns only when the
    // drag is over.
    ReleaseCapture();
    SendMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    return {};
  }

  std::expected<nlohmann::ordered_json, std::string> state() const override {
    RECT outer{}, inner{};
    GetWindowRect(hwnd_, &outer);
    GetClientRect(hwnd_, &inner);
    // The client area's top left corner, converted to screen coordinates, gives the inner
    // position; GetClientRect itself always starts at 0,0.
    POINT origin{0, 0};
    ClientToScreen(hwnd_, &origin);
    // The default is 96 DPI, so a window at 144 DPI has a scale of 1.5.
    const double scale = static_cast<double>(GetDpiForWindow(hwnd_)) / USER_DEFAULT_SCREEN_DPI;
    // Stays JSON null when the monitor cannot be read, so callers must accept a missing monitor.
    nlohmann::ordered_json monitor = nullptr;
    if (HMONITOR m = MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST)) {
      MONITORINFOEXW info{};
      // The size tells GetMonitorInfoW that this is the extended structure, which is what makes it
      // fill in szDevice.
      info.cbSize = sizeof info;
      if (GetMonitorInfoW(m, &info)) {
        // Virtual screen coordinates can be negative: a monitor from x = -1920 to 0 has position
        // -1920 and width 1920.
        const RECT& r = info.rcMonitor;
        monitor = {{"name", narrow(info.szDevice)},
                   {"size", {{"width", r.right - r.left}, {"height", r.bottom - r.top}}},
                   {"position", {{"x", r.left}, {"y", r.top}}},
                   {"scaleFactor", scale}};
      }
    }
    // Room for 511 characters and the terminator; a longer title is cut in the report.
    wchar_t title[512] = L"";
    GetWindowTextW(hwnd_, title, 512);
    return nlohmann::ordered_json{
        {"is_maximized", IsZoomed(hwnd_) != FALSE},
        {"is_minimized", IsIconic(hwnd_) != FALSE},
        {"is_fullscreen", false},
        {"is_focused", GetForegroundWindow() == hwnd_},
        {"is_visible", IsWindowVisible(hwnd_) != FALSE},
        {"inner_size", {{"width", inner.right - inner.left}, {"height", inner.bottom - inner.top}}},
        {"outer_size", {{"width", outer.right - outer.left}, {"height", outer.bottom - outer.top}}},
        {"inner_position", {{"x", origin.x}, {"y", origin.y}}},
        {"outer_position", {{"x", outer.left}, {"y", outer.top}}},
        {"scale_factor", scale},
        {"current_monitor", monitor},
        {"title", narrow(title)},
        {"theme", system_uses_dark_theme() ? "dark" : "light"},
    };
  }

  // The options are copied into the task because the caller's reference may be gone when it runs.
  // done is called on the window's thread, with an empty list when the user cancels or the dialog
  // fails. If posting fails, done is never called and the error is returned instead.
  Done open_dialog(const DialogOptions& options,
                   std::function<void(std::vector<std::filesystem::path>)> done) override {
    // Shown from the event loop, not from inside the webview's request handler.
    return post_to_main(
        [this, options, done = std::move(done)] { done(show_open_dialog(options)); });
  }

  Done save_dialog(const DialogOptions& options,
                   std::function<void(std::optional<std::filesystem::path>)> done) override {
    return post_to_main(
        [this, options, done = std::move(done)] { done(show_save_dialog(options)); });
  }

  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> webview;

 private:
  static bool system_uses_dark_theme() {
    // Starts as light, so a missing or unreadable registry value leaves the theme light.
    DWORD light = 1;
    DWORD size = sizeof light;
    RegGetValueW(HKEY_CURRENT_USER,
                 L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                 L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    return light == 0;
  }

  // Title, starting folder or file name, and filters, shared by both dialogs.
  static void prepare(IFileDialog* dialog, const DialogOptions& o) {
    if (!o.title.empty()) dialog->SetTitle(widen(o.title).c_str());
    std::vector<std::wstring> names, patterns;
    for (const FileFilter& f : o.filters) {
      std::wstring pattern;
      for (const std::string& ext : f.extensions) {
        if (!pattern.empty()) pattern += L";";
        // Extensions come without a dot: png and jpg become "*.png;*.jpg", while a lone "*"
        // becomes "*.*".
        pattern += ext == "*" ? L"*.*" : L"*." + widen(ext);
      }
      names.push_back(widen(f.name));
      patterns.push_back(pattern);
    }
    // The specs only point into names and patterns, so they are built after both vectors are
    // complete. Growing either vector later could move its strings and leave the pointers
    // dangling.
    std::vector<COMDLG_FILTERSPEC> specs;
    for (std::size_t i = 0; i < names.size(); ++i) {
      specs.push_back({names[i].c_str(), patterns[i].c_str()});
    }
    if (!specs.empty()) dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
    if (o.default_path) {
      std::error_code ec;
      // The error code overload does not throw. A path that does not exist counts as a file: for
      // C:\out\a.pdf the dialog starts in C:\out with a.pdf as the name, whereas an existing
      // folder is opened itself and no name is filled in.
      const bool is_dir = std::filesystem::is_directory(*o.default_path, ec);
      const std::filesystem::path folder = is_dir ? *o.default_path : o.default_path->parent_path();
      ComPtr<IShellItem> item;
      if (!folder.empty() &&
          SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, __uuidof(IShellItem),
                                                reinterpret_cast<void**>(item.put())))) {
        dialog->SetFolder(item.get());
      }
      if (!is_dir && o.default_path->has_filename()) {
        dialog->SetFileName(o.default_path->filename().c_str());
      }
    }
  }

  static std::optional<std::filesystem::path> path_of(IShellItem* item) {
    PWSTR text = nullptr;
    std::optional<std::filesystem::path> p;
    if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &text))) p = std::filesystem::path(text);
    // Runs on failure too: text is then still null, which CoTaskMemFree ignores.
    CoTaskMemFree(text);
    return p;
  }

  std::vector<std::filesystem::path> show_open_dialog(const DialogOptions& o) {
    std::vector<std::filesystem::path> picks;
    ComPtr<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IFileOpenDialog),
                                reinterpret_cast<void**>(dialog.put())))) {
      return picks;
    }
    FILEOPENDIALOGOPTIONS flags = 0;
    // The dialog's default options are read first and added to, since SetOptions replaces the
    // whole set.
    dialog->GetOptions(&flags);
    // Limits the choice to items with a file system path, which path_of depends on.
    flags |= FOS_FORCEFILESYSTEM;
    if (o.directory) flags |= FOS_PICKFOLDERS;
    if (o.multiple) flags |= FOS_ALLOWMULTISELECT;
    dialog->SetOptions(flags);
    prepare(dialog.get(), o);
    // Show is modal and pumps messages itself, so other posted tasks and window messages can be
    // handled before it returns.
    if (FAILED(dialog->Show(hwnd_))) return picks;  // cancelled
    ComPtr<IShellItemArray> items;
    if (FAILED(dialog->GetResults(items.put()))) return picks;
    DWORD count = 0;
    items->GetCount(&count);
    for (DWORD i = 0; i < count; ++i) {
      ComPtr<IShellItem> item;
      if (SUCCEEDED(items->GetItemAt(i, item.put()))) {
        // An item without a path is left out, so the list can be shorter than the selection.
        if (auto p = path_of(item.get())) picks.push_back(*p);
      }
    }
    return picks;
  }

  std::optional<std::filesystem::path> show_save_dialog(const DialogOptions& o) {
    ComPtr<IFileSaveDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IFileSaveDialog),
                                reinterpret_cast<void**>(dialog.put())))) {
      return std::nullopt;
    }
    FILEOPENDIALOGOPTIONS flags = 0;
    dialog->GetOptions(&flags);
    dialog->SetOptions(flags | FOS_FORCEFILESYSTEM | FOS_OVERWRITEPROMPT);
    prepare(dialog.get(), o);
    if (FAILED(dialog->Show(hwnd_))) return std::nullopt;
    ComPtr<IShellItem> item;
    if (FAILED(dialog->GetResult(item.put()))) return std::nullopt;
    return path_of(item.get());
  }

  HWND hwnd_;
};

// What window_proc and the webview callbacks share for one call of run. run owns it; the window's
// user data and the event handlers hold plain pointers to it. The members fill up in stages, so
// code reached from a message must allow for window and its controller being null.
struct RunState {
  HostOptions options;
  HWND hwnd = nullptr;
  std::unique_ptr<Win32MainWindow> window;
  std::unique_ptr<SchemeRouter> router;
  std::optional<std::string> failure;  // building the webview failed
};

// Reports the client size in physical pixels, not scaled by DPI.
void report_size(RunState* state) {
  if (!state->options.events.resized || !state->window) return;
  RECT r{};
  GetClientRect(state->hwnd, &r);
  state->options.events.resized(r.right - r.left, r.bottom - r.top, IsZoomed(state->hwnd) != 0);
}

// Whether the window resizes from its edges now (frame_hit_test, webview_bounds).
bool has_grips(const RunState* state) {
  return state->options.window.resizable && !IsZoomed(state->hwnd);
}

// Does nothing until the controller exists. Sizes that arrive before then are not lost, because
// on_controller_ready calls this once more.
void fit_webview(RunState* state) {
  if (!state->window || !state->window->controller) return;
  RECT r{};
  GetClientRect(state->hwnd, &r);
  state->window->controller->put_Bounds(
      webview_bounds(r, GetDpiForWindow(state->hwnd), has_grips(state)));
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_NCCREATE has stored it. Windows sends WM_GETMINMAXINFO even earlier, which is
  // why the cases below test it.
  auto* state = reinterpret_cast<RunState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
      // lpCreateParams is the RunState pointer that create_main_window passed as the last argument
      // of CreateWindowExW.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      break;
    }
    case WM_NCCALCSIZE:
      // No system title bar or frame: the client area is the whole window. A maximised window
      // would hang over the screen's edges by its frame's thickness; keep it on the screen.
      if (wp == TRUE) {
        if (IsZoomed(hwnd)) {
          auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lp);
          const UINT dpi = GetDpiForWindow(hwnd);
          const int frame = GetSystemMetricsForDpi(SM_CXFRAME, dpi) +
                            GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
          // With a frame of 4 and a padding of 4, a maximised rectangle from -8,-8 to 1928,1048
          // shrinks to 0,0 to 1920,1040.
          InflateRect(&params->rgrc[0], -frame, -frame);
        }
        // Returning 0 accepts rgrc[0] as the client area; passing the message on would let the
        // system carve out its title bar and borders.
        return 0;
      }
      break;
    case WM_NCHITTEST:
      if (state != nullptr) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        // The coordinates are signed 16-bit values. On a monitor left of the primary one, x = -100
        // arrives as 65436, and the cast to short turns it back.
        const POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        return frame_hit_test(r, p, GetDpiForWindow(hwnd), has_grips(state));
      }
      break;
    case WM_GETMINMAXINFO:
      if (state != nullptr) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lp);
        info->ptMinTrackSize = minimum_track_size(state->options.window, GetDpiForWindow(hwnd));
        return 0;
      }
      break;
    case WM_SIZE:
      if (state != nullptr) {
        fit_webview(state);
        // A minimised window has no useful client size, so the shell keeps the last one it was
        // told.
        if (wp != SIZE_MINIMIZED) report_size(state);
      }
      return 0;
    case WM_SETFOCUS:
      // The webview is a child window, so keyboard focus given to the main window has to be handed
      // on for the page to receive keys.
      if (state != nullptr && state->window) focus_webview(state->window->controller.get());
      return 0;
    case WM_DPICHANGED:
      follow_dpi_change(hwnd, *reinterpret_cast<const RECT*>(lp));
      return 0;
    case kRunTask: {
      // Takes ownership before the call, so the task is freed even if it throws.
      std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lp));
      (*task)();
      return 0;
    }
    case WM_DESTROY:
      if (state != nullptr && state->window && state->window->controller) {
        // The controller is closed while its parent window still exists. It can be null here when
        // the window goes away before the webview was built.
        state->window->controller->Close();
      }
      PostQuitMessage(g_exit_code);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND create_main_window(RunState* state) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const SIZE icon = large_icon_size();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                           icon.cx, icon.cy, LR_DEFAULTCOLOR));
  // Paints whatever part of the client area the webview does not cover, including the whole window
  // until the webview is ready.
  wc.hbrBackground = CreateSolidBrush(kGripBandColour);
  wc.lpszClassName = kWindowClass;
  if (RegisterClassExW(&wc) == 0) return nullptr;

  const WindowConfig& w = state->options.window;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // No window exists yet to ask for its DPI, so the system DPI is used.
  const RECT r = initial_window_rect(w, GetDpiForSystem(), work);
  // The usual frame styles stay although WM_NCCALCSIZE hides the frame, because system resizing,
  // snapping and maximising depend on them. WS_VISIBLE is not among them: run shows the window
  // later.
  DWORD style = WS_OVERLAPPEDWINDOW;
  if (!w.resizable) style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
  return CreateWindowExW(0, kWindowClass, widen(w.title).c_str(), style, r.left, r.top,
                         r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance, state);
}

// An empty result makes run pass null, and WebView2 then picks its own default folder.
std::optional<std::filesystem::path> webview_data_dir(const HostOptions& o) {
  if (o.webview_data_dir) return o.webview_data_dir;
  // The installed layout: the per-user local application data folder.
  if (auto local = known_folder(FOLDERID_LocalAppData, system_known_folders())) {
    return *local / kIdentifier / L"EBWebView";
  }
  return std::nullopt;
}

// The loader beside the executable; its absence reads as a missing runtime too.
CreateEnvironmentFn load_webview2_loader() {
  // Searches the program's own folder only, not the current directory or PATH. The module is never
  // unloaded, so the returned function pointer stays valid.
  HMODULE loader =
      LoadLibraryExW(L"WebView2Loader.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  if (loader == nullptr) return nullptr;
  return reinterpret_cast<CreateEnvironmentFn>(
      reinterpret_cast<void*>(GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions")));
}

// Finishes the setup on the window's thread once the controller exists. The script, router and
// event handlers must be in place before Navigate, or the first document would load without them;
// ready runs just before it for the same reason.
void on_controller_ready(RunState* state, ICoreWebView2Environment* env,
                         ICoreWebView2Controller* controller,
                         const std::function<void(Window&)>& ready) {
  Win32MainWindow& window = *state->window;
  window.controller = ComPtr<ICoreWebView2Controller>::adopt(controller);
  // The callback only lends its pointer, and adopt adds no reference, so this supplies the one the
  // ComPtr will release.
  controller->AddRef();
  controller->get_CoreWebView2(window.webview.put());
  ICoreWebView2* view = window.webview.get();
  const HostOptions& o = state->options;

  ComPtr<ICoreWebView2Settings> settings;
  if (SUCCEEDED(view->get_Settings(settings.put()))) {
    settings->put_AreDevToolsEnabled(FALSE);
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_AreDefaultContextMenusEnabled(FALSE);
  }

  // The bridge script runs in the top document of the page origin only.
  if (!o.document_start_script.empty()) {
    // dump writes the origin as a quoted and escaped string literal. The newline before the
    // closing brace keeps a script that ends in a line comment from swallowing the brace.
    const std::string guarded = "if (window.top === window && location.origin === " +
                                nlohmann::json(o.script_origin).dump() + ") {\n" +
                                o.document_start_script + "\n}";
    view->AddScriptToExecuteOnDocumentCreated(widen(guarded).c_str(), nullptr);
  }

  state->router = std::make_unique<SchemeRouter>(env, o.schemes);
  state->router->attach(view);

  // One token is reused for all the registrations, since none of the handlers is removed
  // individually.
  EventRegistrationToken token{};
  view->add_ContentLoading(
      make_handler<ICoreWebView2ContentLoadingEventHandler>(
          [state](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) -> HRESULT {
            if (state->options.events.page_changed) state->options.events.page_changed();
            return S_OK;
          })
          .get(),
      &token);
  // New windows are never opened: their addresses go to the shell (and from there to the
  // system's handler when the opener allows them).
  view->add_NewWindowRequested(
      make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
          [state](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
            // Set before the address is read, so no window opens even if get_Uri fails.
            args->put_Handled(TRUE);
            LPWSTR uri = nullptr;
            if (SUCCEEDED(args->get_Uri(&uri)) && uri != nullptr &&
                state->options.events.new_window_requested) {
              state->options.events.new_window_requested(narrow(uri));
            }
            CoTaskMemFree(uri);
            return S_OK;
          })
          .get(),
      &token);

  // Web Notifications (the page's job-finished notices) are allowed to the page's own origin
  // and to nothing else; every other permission request is refused.
  view->add_PermissionRequested(
      make_handler<ICoreWebView2PermissionRequestedEventHandler>(
          [state](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) -> HRESULT {
            COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
            LPWSTR uri = nullptr;
            const bool own_page = SUCCEEDED(args->get_Uri(&uri)) && uri != nullptr &&
                                  narrow(uri).starts_with(state->options.script_origin + "/");
            CoTaskMemFree(uri);
            // A kind that cannot be read counts as not being a notification, so a failed call ends
            // in a refusal.
            const bool notifications = SUCCEEDED(args->get_PermissionKind(&kind)) &&
                                       kind == COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS;
            return args->put_State(own_page && notifications ? COREWEBVIEW2_PERMISSION_STATE_ALLOW
                                                             : COREWEBVIEW2_PERMISSION_STATE_DENY);
          })
          .get(),
      &token);

  fit_webview(state);
  // The window may have been activated before its webview existed.
  if (GetFocus() == state->hwnd) focus_webview(controller);
  ready(window);
  view->Navigate(widen(o.start_url).c_str());
}

}  // namespace

// Must be called on the thread that is in run, as PostQuitMessage reaches only the calling
// thread's queue.
void quit(int code) {
  g_exit_code = code;
  PostQuitMessage(code);
}

// Blocks until the message loop ends and returns the exit code, or a failure if the window or
// webview could not be built. ready is called from inside the loop once the webview is set up, and
// not at all if that fails.
std::expected<int, HostFailure> run(HostOptions options,
                                    const std::function<void(Window&)>& ready) {
  // The main window's label is used once: the program never makes a second one.
  if (g_main_window_created.exchange(true)) {
    return std::unexpected(
        HostFailure{true, "a webview with label `" + options.window.label + "` already exists"});
  }
  // WebView2 and the shell's file dialogs both need a single-threaded apartment that pumps
  // messages, which the loop below does.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    return std::unexpected(HostFailure{false, "cannot start COM on the main thread"});
  }
  // Has to come before the first window and the first DPI query, or sizes would be worked out
  // under the old awareness.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);

  auto state = std::make_unique<RunState>();
  state->options = std::move(options);
  state->hwnd = create_main_window(state.get());
  if (state->hwnd == nullptr) {
    return std::unexpected(
        HostFailure{true, "cannot create the main window: " + system_error_text(GetLastError())});
  }
  state->window = std::make_unique<Win32MainWindow>(state->hwnd);
  // Keeps the system's drop shadow around the frameless window.
  const MARGINS shadow{0, 0, 1, 0};
  DwmExtendFrameIntoClientArea(state->hwnd, &shadow);

  const HostOptions& o = state->options;
  std::vector<std::wstring> schemes;
  for (const auto& entry : o.schemes) schemes.push_back(widen(entry.first));
  // These names come from the same o.schemes that the SchemeRouter later receives, so the
  // registered and the answered schemes agree.
  auto env_options = make_environment_options(schemes, widen(o.script_origin));
  const auto data_dir = webview_data_dir(o);

  const CreateEnvironmentFn create_environment = load_webview2_loader();
  // Preset so that an absent loader takes the same path as a runtime the loader cannot find.
  HRESULT hr = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  if (create_environment != nullptr) {
    hr = create_environment(
        nullptr, data_dir ? data_dir->c_str() : nullptr, env_options.get(),
        make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
            [&state, &ready](HRESULT result, ICoreWebView2Environment* env) -> HRESULT {
              if (FAILED(result) || env == nullptr) {
                state->failure = "cannot create the webview environment: " + hresult_text(result);
                // WM_DESTROY posts the quit message, the loop ends, and run then returns the
                // stored failure.
                DestroyWindow(state->hwnd);
                return S_OK;
              }
              ComPtr<ICoreWebView2Environment> kept = ComPtr<ICoreWebView2Environment>::adopt(env);
              env->AddRef();
              return env->CreateCoreWebView2Controller(
                  state->hwnd,
                  make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
                      [&state, &ready, kept](HRESULT created,
                                             ICoreWebView2Controller* controller) -> HRESULT {
                        if (FAILED(created) || controller == nullptr) {
                          state->failure = "cannot create the webview: " + hresult_text(created);
                          DestroyWindow(state->hwnd);
                          return S_OK;
                        }
                        on_controller_ready(state.get(), kept.get(), controller, ready);
                        return S_OK;
                      })
                      .get());
            })
            .get());
  }
  if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) {
    // Shown before the window is destroyed: the window is its owner, and the quit message posted
    // by WM_DESTROY would close the box at once.
    MessageBoxW(state->hwnd, kRuntimeMissing, L"Error", MB_OK | MB_ICONERROR);
    DestroyWindow(state->hwnd);
    return std::unexpected(HostFailure{false, "the WebView2 Runtime is not installed"});
  }
  if (FAILED(hr)) {
    DestroyWindow(state->hwnd);
    return std::unexpected(
        HostFailure{true, "cannot create the webview environment: " + hresult_text(hr)});
  }

  // The window usually appears before its webview does, showing the background colour meanwhile.
  // The resulting WM_SIZE finds no controller and skips the fitting.
  if (o.window.visible) ShowWindow(state->hwnd, o.window.maximized ? SW_MAXIMIZE : SW_SHOWNORMAL);
  if (o.window.focus) SetForegroundWindow(state->hwnd);

  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // Released here so that the webview goes before the router; members are destroyed in reverse
  // order, which would otherwise take the router first.
  state->window->webview = {};
  state->window->controller = {};
  // Checked before the exit code, because a failed setup also ends the loop through an ordinary
  // quit message, normally with code 0.
  if (state->failure) return std::unexpected(HostFailure{true, *state->failure});
  return static_cast<int>(msg.wParam);
}

}  // namespace corvane::shell::platform
