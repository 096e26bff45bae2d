// GTK 3 + WebKitGTK 4.1 implementation of the platform host: the main window, its web view,
// the custom schemes, script injection, window control, dialogs and printing.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/platform/host.hpp"
#include "shell/platform/linux/gobject_ref.hpp"
#include "shell/platform/linux/page_asset_gtk.hpp"
#include "shell/platform/linux/raw_body_gtk.hpp"
#include "shell/platform/linux/resize_grips_gtk.hpp"
#include "shell/platform/linux/scheme_gtk.hpp"

namespace corvane::shell::platform {

namespace {

int g_exit_code = 0;

#if defined(CORVANE_TEST_PRINT_TO_FILE)
// End-to-end test builds only: with CORVANE_TEST_PRINT_FILE set, the print operation writes
// that PDF file through GTK's print-to-file printer instead of asking in the dialog, so tests
// on a display nobody answers can check what was printed. Release builds never take this path.
const std::string& test_print_file() {
  static const std::string file = [] {
    const char* named = std::getenv("CORVANE_TEST_PRINT_FILE");
    return std::string(named == nullptr ? "" : named);
  }();
  return file;
}

bool print_straight_to_file(WebKitPrintOperation* op) {
  if (test_print_file().empty()) return false;
  const GRef<GtkPrintSettings> settings(gtk_print_settings_new());
  gtk_print_settings_set_printer(settings.get(), "Print to File");
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  const GCharPtr uri(g_filename_to_uri(test_print_file().c_str(), nullptr, nullptr));
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
  webkit_print_operation_set_print_settings(op, settings.get());
  webkit_print_operation_print(op);
  return true;
}

// WebKit reports the operation finished once the job is handed to the printer; GTK's
// print-to-file printer may still be writing the file then. Tests read the file when the page
// hears afterprint, so on this path the event waits until the PDF ends with its trailer (or
// 30 s have passed, when the test fails on the file itself). Only the file's tail is read.
bool print_file_complete(const std::string& file) {
  constexpr std::streamoff kTail = 64;
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size <= 0) return false;
  const std::streamoff tail = std::min(size, kTail);
  std::string text(static_cast<std::size_t>(tail), '\0');
  in.seekg(size - tail);
  if (!in.read(text.data(), tail)) return false;
  std::string_view rest(text);
  while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.remove_suffix(1);
  return rest.ends_with("%%EOF");
}

void when_print_file_written(std::function<void()> then) {
  if (test_print_file().empty()) {
    then();
    return;
  }
  struct Wait {
    std::function<void()> then;
    gint64 deadline;
  };
  auto* wait = new Wait{std::move(then), g_get_monotonic_time() + 30 * G_USEC_PER_SEC};
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 20,
      [](gpointer data) -> gboolean {
        auto* waiting = static_cast<Wait*>(data);
        if (!print_file_complete(test_print_file()) && g_get_monotonic_time() < waiting->deadline) {
          return G_SOURCE_CONTINUE;
        }
        waiting->then();
        return G_SOURCE_REMOVE;
      },
      wait, [](gpointer data) { delete static_cast<Wait*>(data); });
}
#endif

// The shell tells the page when printing starts and ends (GtkMainWindow::run_print_operation),
// as a browser's print() would, once each. WebKit also raises its own pair while it renders the
// job; its afterprint follows its own end of rendering, unordered with the job's end (and, for a
// file, with the file being written), so it reached the page before or after the shell's. The page
// hears only the shell's: this filter, the first listener on the window, stops the engine's own
// (trusted) events. (The page prints through the shell only, never by its own window.print().)
constexpr const char* kOwnPrintEventsOnly = R"js((() => {
  const dropEngineEvent = (event) => { if (event.isTrusted) event.stopImmediatePropagation(); };
  window.addEventListener('beforeprint', dropEngineEvent, true);
  window.addEventListener('afterprint', dropEngineEvent, true);
})();)js";

// Runs `source` at the start of every top-level document of the page's origin, and of no other.
void add_page_script(WebKitUserContentManager* content, const char* source,
                     const std::string& page_origin) {
  const std::string pattern = page_origin + "/*";
  const char* allow[] = {pattern.c_str(), nullptr};
  const GOwned<WebKitUserScript, webkit_user_script_unref> script(
      webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

// The latest primary-button press inside the web view: a system move needs its real button,
// root coordinates and timestamp.
struct LastPress {
  bool valid = false;
  guint button = 0;
  gint x_root = 0;
  gint y_root = 0;
  guint32 time = 0;
};

class GtkMainWindow final : public Window {
 public:
  GtkMainWindow(GtkWindow* window, WebKitWebView* view) : window_(window), view_(view) {}

  Done post_to_main(std::function<void()> task) override {
    auto* boxed = new std::function<void()>(std::move(task));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
          (*static_cast<std::function<void()>*>(p))();
          return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
    return {};
  }

  Done evaluate_in_page(std::string script) override {
    if (view_ == nullptr) return std::unexpected(std::string("the webview is gone"));
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
    return {};
  }

  Done print_page() override {
    if (view_ == nullptr) return std::unexpected(std::string("the webview is gone"));
    // The web view's own print operation on the current document (print styles apply). It
    // starts after the current request has been answered, so the caller never waits for the
    // dialog; a page controlled by automation ignores window.print(), this path does not.
    GtkWindow* window = window_;
    return post_to_main([view = share_ref(view_), window] { run_print_operation(view, window); });
  }

  // The page learns when printing starts and ends, as with its own print(), from the shell alone
  // (WebKit's own events are filtered out, see kOwnPrintEventsOnly). It ends when the dialog is
  // cancelled, or once the print job has been rendered and handed on (or failed): the dialog
  // returns before that, while the job still renders the page.
  static void run_print_operation(const std::shared_ptr<WebKitWebView>& view, GtkWindow* window) {
    dispatch_print_event(view.get(), "beforeprint");
    auto* op = webkit_print_operation_new(view.get());
    // The operation is kept until it ends; `finished` follows `failed` as well.
    auto* watched = new std::shared_ptr<WebKitWebView>(view);
    g_signal_connect_data(
        op, "finished", G_CALLBACK(+[](WebKitPrintOperation* finished, gpointer data) {
          auto* owner = static_cast<std::shared_ptr<WebKitWebView>*>(data);
          announce_print_finished(*owner);
          g_object_unref(finished);
        }),
        watched,
        [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<WebKitWebView>*>(data); },
        G_CONNECT_DEFAULT);
#if defined(CORVANE_TEST_PRINT_TO_FILE)
    if (print_straight_to_file(op)) return;
#endif
    if (webkit_print_operation_run_dialog(op, window) != WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
      // Cancelled: no job runs and `finished` never comes.
      g_signal_handlers_disconnect_matched(op, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                           watched);
      dispatch_print_event(view.get(), "afterprint");
      g_object_unref(op);
    }
  }

  static void announce_print_finished(const std::shared_ptr<WebKitWebView>& view) {
#if defined(CORVANE_TEST_PRINT_TO_FILE)
    when_print_file_written([view] { dispatch_print_event(view.get(), "afterprint"); });
#else
    dispatch_print_event(view.get(), "afterprint");
#endif
  }

  static void dispatch_print_event(WebKitWebView* view, const char* event) {
    const std::string script = std::string("window.dispatchEvent(new Event('") + event + "'));";
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }

  Done minimize() override {
    gtk_window_iconify(window_);
    return {};
  }
  Done toggle_maximize() override {
    if (gtk_window_is_maximized(window_)) {
      gtk_window_unmaximize(window_);
    } else {
      gtk_window_maximize(window_);
    }
    return {};
  }
  Done close() override {
    gtk_window_close(window_);
    return {};
  }

  Done start_dragging() override {
    if (!last_press.valid) return std::unexpected(std::string("no mouse button is held"));
    gtk_window_begin_move_drag(window_, static_cast<gint>(last_press.button), last_press.x_root,
                               last_press.y_root, last_press.time);
    return {};
  }

  std::expected<nlohmann::ordered_json, std::string> state() const override {
    int w = 0, h = 0, x = 0, y = 0;
    gtk_window_get_size(window_, &w, &h);
    gtk_window_get_position(window_, &x, &y);
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    const GdkWindowState flags = gdk != nullptr ? gdk_window_get_state(gdk) : GdkWindowState{};
    GdkRectangle frame{x, y, w, h};
    if (gdk != nullptr) gdk_window_get_frame_extents(gdk, &frame);
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    nlohmann::ordered_json monitor = nullptr;
    if (gdk != nullptr) {
      if (GdkMonitor* m = gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk)) {
        GdkRectangle g{};
        gdk_monitor_get_geometry(m, &g);
        const char* model = gdk_monitor_get_model(m);
        monitor = {{"name", model != nullptr ? model : ""},
                   {"size", {{"width", g.width * scale}, {"height", g.height * scale}}},
                   {"position", {{"x", g.x * scale}, {"y", g.y * scale}}},
                   {"scaleFactor", scale}};
      }
    }
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    const char* title = gtk_window_get_title(window_);
    return nlohmann::ordered_json{
        {"is_maximized", gtk_window_is_maximized(window_) == TRUE},
        {"is_minimized", (flags & GDK_WINDOW_STATE_ICONIFIED) != 0},
        {"is_fullscreen", (flags & GDK_WINDOW_STATE_FULLSCREEN) != 0},
        {"is_focused", gtk_window_is_active(window_) == TRUE},
        {"is_visible", gtk_widget_is_visible(GTK_WIDGET(window_)) == TRUE},
        {"inner_size", {{"width", w * scale}, {"height", h * scale}}},
        {"outer_size", {{"width", frame.width * scale}, {"height", frame.height * scale}}},
        {"inner_position", {{"x", x * scale}, {"y", y * scale}}},
        {"outer_position", {{"x", frame.x * scale}, {"y", frame.y * scale}}},
        {"scale_factor", scale},
        {"current_monitor", monitor},
        {"title", title != nullptr ? title : ""},
        {"theme", dark ? "dark" : "light"},
    };
  }

  Done open_dialog(const DialogOptions& options,
                   std::function<void(std::vector<std::filesystem::path>)> done) override {
    GRef<GtkFileChooserNative> chooser =
        make_chooser(options, options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                : GTK_FILE_CHOOSER_ACTION_OPEN);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser.get()), options.multiple);
    run_chooser(std::move(chooser), [done = std::move(done)](GtkFileChooser* fc, bool accepted) {
      std::vector<std::filesystem::path> picks;
      if (accepted) {
        const GStringList files(gtk_file_chooser_get_filenames(fc));
        for (GSList* it = files.get(); it != nullptr; it = it->next) {
          picks.emplace_back(static_cast<const char*>(it->data));
        }
      }
      done(std::move(picks));
    });
    return {};
  }

  Done save_dialog(const DialogOptions& options,
                   std::function<void(std::optional<std::filesystem::path>)> done) override {
    GRef<GtkFileChooserNative> chooser = make_chooser(options, GTK_FILE_CHOOSER_ACTION_SAVE);
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser.get()), TRUE);
    if (options.default_path && !std::filesystem::is_directory(*options.default_path)) {
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser.get()),
                                        options.default_path->filename().c_str());
    }
    run_chooser(std::move(chooser), [done = std::move(done)](GtkFileChooser* fc, bool accepted) {
      std::optional<std::filesystem::path> pick;
      if (accepted) {
        if (const GCharPtr name(gtk_file_chooser_get_filename(fc)); name) {
          pick = std::filesystem::path(name.get());
        }
      }
      done(std::move(pick));
    });
    return {};
  }

  void forget_view() {
    view_ = nullptr;
  }

  LastPress last_press;

 private:
  GRef<GtkFileChooserNative> make_chooser(const DialogOptions& o, GtkFileChooserAction action) {
    GRef<GtkFileChooserNative> owned(gtk_file_chooser_native_new(
        o.title.empty() ? nullptr : o.title.c_str(), window_, action, nullptr, nullptr));
    GtkFileChooserNative* chooser = owned.get();
    if (o.default_path) {
      const auto& p = *o.default_path;
      if (std::filesystem::is_directory(p)) {
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), p.c_str());
      } else if (p.has_parent_path()) {
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), p.parent_path().c_str());
      }
    }
    for (const FileFilter& f : o.filters) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, f.name.c_str());
      for (const std::string& ext : f.extensions) {
        gtk_file_filter_add_pattern(filter, ext == "*" ? "*" : ("*." + ext).c_str());
      }
      gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);  // takes the filter
    }
    return owned;
  }

  // A chooser on screen and what to do with its answer; both go once the user answers.
  struct OpenChooser {
    GRef<GtkFileChooserNative> chooser;
    std::function<void(GtkFileChooser*, bool)> done;
  };

  // Shows the chooser without a nested loop; `done` runs when the user closes it.
  static void run_chooser(GRef<GtkFileChooserNative> chooser,
                          std::function<void(GtkFileChooser*, bool)> done) {
    GtkNativeDialog* dialog = GTK_NATIVE_DIALOG(chooser.get());
    auto* open = new OpenChooser{std::move(chooser), std::move(done)};
    g_signal_connect(dialog, "response",
                     G_CALLBACK(+[](GtkNativeDialog* answered, gint response, gpointer data) {
                       const std::unique_ptr<OpenChooser> open(static_cast<OpenChooser*>(data));
                       open->done(GTK_FILE_CHOOSER(answered), response == GTK_RESPONSE_ACCEPT);
                     }),
                     open);
    gtk_native_dialog_set_modal(dialog, TRUE);
    gtk_native_dialog_show(dialog);
  }

  GtkWindow* window_;
  WebKitWebView* view_;
};

struct RunState {
  HostOptions options;
  WebKitWebView* view = nullptr;
  std::unique_ptr<GtkMainWindow> window;
};

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* state = static_cast<RunState*>(data);
  if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY && state->window) {
    state->window->last_press = {true, event->button, static_cast<gint>(event->x_root),
                                 static_cast<gint>(event->y_root), event->time};
  }
  return FALSE;
}

// A move asked for after the button came up would follow a pointer nobody holds.
gboolean on_button_release(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* state = static_cast<RunState*>(data);
  if (event->button == GDK_BUTTON_PRIMARY && state->window) state->window->last_press = {};
  return FALSE;
}

void report_size(RunState* state) {
  if (!state->options.events.resized || !state->window) return;
  GtkWindow* w = GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(state->view)));
  int width = 0, height = 0;
  gtk_window_get_size(w, &width, &height);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
  state->options.events.resized(width * scale, height * scale, gtk_window_is_maximized(w));
}

gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
  auto* state = static_cast<RunState*>(data);
  static int last_w = -1, last_h = -1;
  int w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(state->view))), &w, &h);
  if (w != last_w || h != last_h) {
    last_w = w;
    last_h = h;
    report_size(state);
  }
  return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  if ((event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) != 0) {
    report_size(static_cast<RunState*>(data));
  }
  return FALSE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* state = static_cast<RunState*>(data);
  if (event == WEBKIT_LOAD_COMMITTED && state->options.events.page_changed) {
    state->options.events.page_changed();
  }
}

// New windows are never opened: their addresses go to the shell (and from there to the
// system's handler when the opener allows them).
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  auto* state = static_cast<RunState*>(data);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  if (const char* uri = webkit_uri_request_get_uri(request);
      uri != nullptr && state->options.events.new_window_requested) {
    state->options.events.new_window_requested(uri);
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Web Notifications (the page's job-finished notices) are granted to the page's own origin and
// to nothing else; every other permission request is refused.
void on_initialize_notification_permissions(WebKitWebContext* context, gpointer data) {
  const auto* state = static_cast<const RunState*>(data);
  const GOwned<WebKitSecurityOrigin, webkit_security_origin_unref> origin(
      webkit_security_origin_new_for_uri(state->options.script_origin.c_str()));
  GList* allowed = g_list_append(nullptr, origin.get());
  webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
  g_list_free(allowed);
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                               gpointer data) {
  const auto* state = static_cast<const RunState*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  const bool own_page =
      uri != nullptr && std::string_view(uri).starts_with(state->options.script_origin + "/");
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request) && own_page) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

// The web view shows the page's notifications through the desktop's notification service and
// routes a click back to the page, whose window.focus() does not raise a toplevel window: the
// click brings the window forward here (out of the taskbar too), and the page shows what the
// notification was about.
void on_notification_clicked(WebKitNotification*, gpointer window) {
  gtk_window_present(GTK_WINDOW(window));
}

gboolean on_show_notification(WebKitWebView* view, WebKitNotification* notification, gpointer) {
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (GTK_IS_WINDOW(window)) {
    g_signal_connect_object(notification, "clicked", G_CALLBACK(on_notification_clicked), window,
                            static_cast<GConnectFlags>(0));
  }
  return FALSE;
}

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<RunState*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), data);
}

}  // namespace

void quit(int code) {
  g_exit_code = code;
  gtk_main_quit();
}

std::expected<int, HostFailure> run(HostOptions options,
                                    const std::function<void(Window&)>& ready) {
  if (!gtk_init_check(nullptr, nullptr))
    return std::unexpected(HostFailure{false, "cannot open display"});
  auto state = std::make_unique<RunState>();
  state->options = std::move(options);
  const HostOptions& o = state->options;

  GRef<WebKitWebsiteDataManager> data_manager;
  if (o.webview_data_dir) {
    const std::string base = o.webview_data_dir->string();
    const std::string cache = (*o.webview_data_dir / "cache").string();
    data_manager.reset(webkit_website_data_manager_new(
        "base-data-directory", base.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  } else {
    data_manager.reset(webkit_website_data_manager_new(nullptr));
  }
  GRef<WebKitWebContext> context(
      webkit_web_context_new_with_website_data_manager(data_manager.get()));
  for (const auto& [scheme, handler] : o.schemes) {
    register_scheme(context.get(), scheme, &handler, &state->view);
  }
  if (o.web_extension_dir) {
    load_raw_body_extension(context.get(), *o.web_extension_dir, o.script_origin);
  }
  g_signal_connect(context.get(), "initialize-notification-permissions",
                   G_CALLBACK(on_initialize_notification_permissions), state.get());
  if (o.automation) {
    webkit_web_context_set_automation_allowed(context.get(), TRUE);
    g_signal_connect(context.get(), "automation-started", G_CALLBACK(on_automation_started),
                     state.get());
  }

  GRef<WebKitUserContentManager> content(webkit_user_content_manager_new());
  // The shell sends its print events to the page's documents only.
  add_page_script(content.get(), kOwnPrintEventsOnly, o.script_origin);
  if (!o.document_start_script.empty()) {
    add_page_script(content.get(), o.document_start_script.c_str(), o.script_origin);
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  const WindowConfig& w = o.window;
  gtk_window_set_title(GTK_WINDOW(window), w.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), w.width, w.height);
  GdkGeometry geometry{};
  geometry.min_width = w.min_width;
  geometry.min_height = w.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &geometry, GDK_HINT_MIN_SIZE);
  gtk_window_set_decorated(GTK_WINDOW(window), w.decorations ? TRUE : FALSE);
  gtk_window_set_resizable(GTK_WINDOW(window), w.resizable ? TRUE : FALSE);
  if (w.centered) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }),
                   nullptr);

  state->view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager", content.get(),
      "is-controlled-by-automation", o.automation ? TRUE : FALSE, nullptr));
  state->window = std::make_unique<GtkMainWindow>(GTK_WINDOW(window), state->view);
  g_signal_connect(state->view, "button-press-event", G_CALLBACK(on_button_press), state.get());
  g_signal_connect(state->view, "button-release-event", G_CALLBACK(on_button_release), state.get());
  g_signal_connect(state->view, "load-changed", G_CALLBACK(on_load_changed), state.get());
  g_signal_connect(state->view, "decide-policy", G_CALLBACK(on_decide_policy), state.get());
  g_signal_connect(state->view, "permission-request", G_CALLBACK(on_permission_request),
                   state.get());
  g_signal_connect(state->view, "show-notification", G_CALLBACK(on_show_notification), nullptr);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), state.get());
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), state.get());
  g_signal_connect(state->view, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* s = static_cast<RunState*>(data);
                     if (s->window) s->window->forget_view();
                     s->view = nullptr;
                   }),
                   state.get());
  // Without the system's frame the window keeps its resize edges through grips of its own.
  gtk_container_add(GTK_CONTAINER(window),
                    w.decorations ? GTK_WIDGET(state->view)
                                  : with_resize_grips(GTK_WINDOW(window), GTK_WIDGET(state->view)));
  for (const auto& [scheme, handler] : o.schemes) {
    if (o.web_extension_dir && scheme == o.bridge_scheme) {
      accept_raw_bodies(state->view, scheme, &handler);
    }
  }
  if (o.web_extension_dir && o.page_assets) {
    serve_page_assets(state->view, o.script_origin, &o.page_assets);
  }

  ready(*state->window);
  webkit_web_view_load_uri(state->view, o.start_url.c_str());
  if (w.visible) gtk_widget_show_all(window);
  if (w.maximized) gtk_window_maximize(GTK_WINDOW(window));

  gtk_main();
  if (state->view != nullptr) gtk_widget_destroy(window);
  return g_exit_code;
}

}  // namespace corvane::shell::platform
