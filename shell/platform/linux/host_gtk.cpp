// GTK 3 + WebKitGTK 4.1 implementation of the platform host.
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "shell/platform/host.hpp"

namespace corvane::shell::platform {

namespace {

struct GObjectDeleter {
  void operator()(gpointer p) const {
    if (p != nullptr) g_object_unref(p);
  }
};
template <typename T>
using GRef = std::unique_ptr<T, GObjectDeleter>;

struct HostState {
  const HostOptions* options = nullptr;
  WebKitWebView* view = nullptr;
};

void answer_scheme_request(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto* handler = static_cast<const SchemeHandler*>(user_data);
  SchemeRequest req;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  req.method = method != nullptr ? method : "GET";
  req.uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  req.path = path != nullptr ? path : "/";
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    SoupMessageHeadersIter it;
    soup_message_headers_iter_init(&it, headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&it, &name, &value)) req.headers.emplace_back(name, value);
  }
  if (GInputStream* body = webkit_uri_scheme_request_get_http_body(request)) {
    GRef<GInputStream> owned(body);
    std::uint8_t chunk[64 * 1024];
    for (;;) {
      const gssize n = g_input_stream_read(body, chunk, sizeof chunk, nullptr, nullptr);
      if (n <= 0) break;
      req.body.insert(req.body.end(), chunk, chunk + n);
    }
  }

  PageResponse answer = (*handler)(req);
  auto* data = new std::vector<std::uint8_t>(std::move(answer.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      data->data(), data->size(),
      [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, data);
  GRef<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  const auto size = static_cast<gint64>(g_bytes_get_size(bytes));
  g_bytes_unref(bytes);
  GRef<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status),
                                        nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer user_data) {
  return static_cast<HostState*>(user_data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                           gpointer user_data) {
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view),
                   user_data);
}

}  // namespace

int run(const HostOptions& options) {
  gtk_init(nullptr, nullptr);
  HostState state;
  state.options = &options;

  GRef<WebKitWebsiteDataManager> data_manager;
  if (options.webview_data_dir) {
    const std::string base = options.webview_data_dir->string();
    const std::string cache = (*options.webview_data_dir / "cache").string();
    data_manager.reset(webkit_website_data_manager_new("base-data-directory", base.c_str(),
                                                       "base-cache-directory", cache.c_str(),
                                                       nullptr));
  } else {
    data_manager.reset(webkit_website_data_manager_new(nullptr));
  }
  GRef<WebKitWebContext> context(
      webkit_web_context_new_with_website_data_manager(data_manager.get()));

  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  for (const auto& [scheme, handler] : options.schemes) {
    webkit_web_context_register_uri_scheme(context.get(), scheme.c_str(), answer_scheme_request,
                                           const_cast<SchemeHandler*>(&handler), nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  }

  if (options.automation) {
    webkit_web_context_set_automation_allowed(context.get(), TRUE);
    g_signal_connect(context.get(), "automation-started", G_CALLBACK(on_automation_started),
                     &state);
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  const WindowConfig& w = options.window;
  gtk_window_set_title(GTK_WINDOW(window), w.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), w.width, w.height);
  GdkGeometry geometry{};
  geometry.min_width = w.min_width;
  geometry.min_height = w.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &geometry, GDK_HINT_MIN_SIZE);
  gtk_window_set_decorated(GTK_WINDOW(window), w.decorations ? TRUE : FALSE);
  gtk_window_set_resizable(GTK_WINDOW(window), w.resizable ? TRUE : FALSE);
  if (w.centered) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  state.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                            "is-controlled-by-automation",
                                            options.automation ? TRUE : FALSE, nullptr));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(state.view));
  webkit_web_view_load_uri(state.view, options.start_url.c_str());
  if (w.visible) gtk_widget_show_all(window);
  if (w.maximized) gtk_window_maximize(GTK_WINDOW(window));

  gtk_main();
  return 0;
}

}  // namespace corvane::shell::platform
