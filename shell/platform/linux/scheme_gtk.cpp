// Custom-scheme serving: requests become SchemeRequests; answers may come later (the bridge's
// dialogs and task-pool commands), so each request is kept referenced until it is finished.
#include "shell/platform/linux/scheme_gtk.hpp"

#include <libsoup/soup.h>

#include <memory>
#include <string>

#include "shell/platform/linux/gobject_ref.hpp"

namespace corvane::shell::platform {

namespace {

// The user data WebKit hands back to on_request. Both pointers are borrowed, so what they point to
// must outlive the registration.
struct SchemeBinding {
  const SchemeHandler* handler;
  // Points to the variable that holds the view, not to the view itself. It is read anew for each
  // request, so the view may be set after the scheme is registered.
  WebKitWebView* const* main_view;
};

// Collects the stream up to its end or the first read error and returns the bytes that arrived.
// `size_hint` only reserves memory and never limits the length, so 0 is a valid hint.
std::vector<std::uint8_t> read_body(GInputStream* stream, std::size_t size_hint) {
  std::vector<std::uint8_t> body;
  // The whole body is already in this process; read it in large steps.
  body.reserve(size_hint);
  constexpr std::size_t kStep = 4 * 1024 * 1024;
  for (;;) {
    const std::size_t at = body.size();
    // Grow by a full step, read straight into the new tail, then cut back to what arrived. A 5 MiB
    // body takes two rounds (4 + 1); one of exactly 8 MiB takes a third that reads 0 bytes and
    // ends the loop.
    body.resize(at + kStep);
    gsize n = 0;
    const gboolean ok =
        g_input_stream_read_all(stream, body.data() + at, kStep, &n, nullptr, nullptr);
    body.resize(at + n);
    if (!ok || n < kStep) break;
  }
  return body;
}

void finish(WebKitURISchemeRequest* request, PageResponse answer) {
  // The body moves to the heap because WebKit may read the stream after this function has
  // returned. The GBytes owns the vector, and its free function deletes it once the last
  // reference, the stream's included, is gone.
  auto* data = new std::vector<std::uint8_t>(std::move(answer.body));
  const GBytesRef bytes(g_bytes_new_with_free_func(
      data->data(), data->size(),
      [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, data));
  GRef<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  const auto size = static_cast<gint64>(g_bytes_get_size(bytes.get()));
  GRef<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) {
    // Append rather than replace, so a name that occurs twice in the answer is sent twice.
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  // The type given above is WebKit's own; the page reads it from this header (a Blob's type,
  // WebAssembly's streaming compile that insists on application/wasm).
  if (!answer.content_type.empty() &&
      soup_message_headers_get_one(headers, "Content-Type") == nullptr) {
    soup_message_headers_replace(headers, "Content-Type", answer.content_type.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Called by WebKit for each request to the scheme. It copies what the handler needs into a
// SchemeRequest, so the handler does not depend on WebKit's strings, and returns without waiting
// for the answer.
void on_request(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto* binding = static_cast<const SchemeBinding*>(user_data);
  SchemeRequest req;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  req.method = method != nullptr ? method : "GET";
  req.uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  req.path = path != nullptr ? path : "/";
  req.from_main_view = webkit_uri_scheme_request_get_web_view(request) == *binding->main_view;
  std::size_t length = 0;
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    SoupMessageHeadersIter it;
    soup_message_headers_iter_init(&it, headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&it, &name, &value))
      req.headers.emplace_back(name, value);
    // Only a hint for read_body; it stays 0 when there are no headers.
    length = static_cast<std::size_t>(soup_message_headers_get_content_length(headers));
  }
  if (const GRef<GInputStream> body(webkit_uri_scheme_request_get_http_body(request)); body) {
    req.body = read_body(body.get(), length);
  }

  // The responder holds a reference; the last copy drops it whether or not it answered.
  std::shared_ptr<WebKitURISchemeRequest> held = share_ref(request);
  // The responder is a copyable std::function, so the flag is shared by its copies: the first
  // answer through any of them counts, and later ones are dropped before they reach finish.
  auto answered = std::make_shared<bool>(false);
  (*binding->handler)(std::move(req), [held, answered](PageResponse answer) {
    if (*answered) return;
    *answered = true;
    finish(held.get(), std::move(answer));
  });
}

}  // namespace

void register_scheme(WebKitWebContext* context, const std::string& scheme,
                     const SchemeHandler* handler, WebKitWebView* const* main_view) {
  // The binding belongs to the registration from here on; WebKit deletes it through the function
  // passed last.
  auto* binding = new SchemeBinding{handler, main_view};
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, binding,
                                         [](gpointer p) { delete static_cast<SchemeBinding*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace corvane::shell::platform
