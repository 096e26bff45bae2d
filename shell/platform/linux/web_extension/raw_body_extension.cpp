// Web-process extension: gives the page origin's main frame a function that hands a byte body
// to the shell in a memory file instead of a request body, and calls back with the shell's
// answer; and the asset hand-over's read function (page_asset_extension.cpp). Only the transport
// lives here; origin, key and command checks stay in the shell.
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "shell/bridge/raw_body_handover.hpp"
#include "shell/platform/linux/gobject_ref.hpp"
#include "shell/platform/linux/web_extension/page_asset_extension.hpp"

namespace {

namespace rb = corvane::shell::bridge;
using corvane::shell::platform::GErrorPtr;
using corvane::shell::platform::GRef;
using corvane::shell::platform::GVariantRef;
using corvane::shell::platform::out;

std::string g_page_origin;  // "scheme://host[:port]", from the shell
WebKitWebExtension* g_extension = nullptr;

bool is_page_document(WebKitFrame* frame) {
  if (!webkit_frame_is_main_frame(frame)) return false;
  const char* uri = webkit_frame_get_uri(frame);
  if (uri == nullptr) return false;
  const std::string_view u(uri);
  return u.starts_with(g_page_origin) &&
         (u.size() == g_page_origin.size() || u[g_page_origin.size()] == '/');
}

// A sealed memory file holding `size` bytes of `data`; -1 on failure.
int memory_file_with(const void* data, std::size_t size) {
  const int fd = memfd_create("corvane-raw-body", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  const auto* p = static_cast<const char*>(data);
  std::size_t left = size;
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return -1;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // The shell may read it long after this call returns; nothing may change it meanwhile.
  fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  return fd;
}

void answer(JSCValue* done, guint status, const char* text) {
  const GRef<JSCValue> result(
      jsc_value_function_call(done, G_TYPE_UINT, status, G_TYPE_STRING, text, G_TYPE_NONE));
}

void on_reply(GObject* source, GAsyncResult* result, gpointer user_data) {
  const GRef<JSCValue> done(JSC_VALUE(user_data));  // the reference send_from_page took
  GErrorPtr error;
  const GRef<WebKitUserMessage> reply(
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, out(error)));
  if (!reply) {
    answer(done.get(), 500, error ? error->message : "the shell did not answer");
    return;
  }
  GVariant* params = webkit_user_message_get_parameters(reply.get());
  if (params == nullptr || !g_variant_is_of_type(params, G_VARIANT_TYPE("(uay)"))) {
    answer(done.get(), 500, "malformed reply from the shell");
    return;
  }
  guint status = 0;
  g_variant_get_child(params, 0, "u", &status);
  const GVariantRef body(g_variant_get_child_value(params, 1));
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(body.get(), &size, 1));
  const std::string text(bytes != nullptr ? bytes : "", size);
  answer(done.get(), status, text.c_str());
}

// send(bytes, path, headersJson, done): `bytes` is an ArrayBuffer or a Uint8Array.
void send_from_page(JSCValue* bytes, const char* path, const char* headers_json, JSCValue* done,
                    gpointer page_id_ptr) {
  if (done == nullptr || !jsc_value_is_function(done)) return;
  gsize size = 0;
  const void* data = nullptr;
  if (jsc_value_is_array_buffer(bytes)) {
    data = jsc_value_array_buffer_get_data(bytes, &size);
  } else if (jsc_value_is_typed_array(bytes)) {
    gsize elements = 0;
    data = jsc_value_typed_array_get_data(bytes, &elements);
    size = jsc_value_typed_array_get_size(bytes);
  } else {
    answer(done, 400, "expected bytes");
    return;
  }
  WebKitWebPage* page = webkit_web_extension_get_page(g_extension, GPOINTER_TO_UINT(page_id_ptr));
  if (page == nullptr) {
    answer(done, 500, "the page is gone");
    return;
  }
  const int fd = memory_file_with(data, size);
  if (fd < 0) {
    answer(done, 500, std::strerror(errno));
    return;
  }
  const GRef<GUnixFDList> fds(g_unix_fd_list_new());
  g_unix_fd_list_append(fds.get(), fd, nullptr);  // keeps a duplicate
  close(fd);
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(
      rb::kRawBodyRequestMessage,
      g_variant_new("(ss)", path != nullptr ? path : "",
                    headers_json != nullptr ? headers_json : "{}"),
      fds.get());
  // The sent message is floating and taken by the call; on_reply owns the reference to `done`.
  webkit_web_page_send_message_to_view(page, message, nullptr, on_reply,
                                       corvane::shell::platform::add_ref(done).release());
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  if (!is_page_document(frame)) return;
  const GRef<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame, world));
  const GRef<JSCValue> fn(jsc_value_new_function(
      context.get(), rb::kRawBodyFunction, G_CALLBACK(send_from_page),
      GUINT_TO_POINTER(static_cast<guint>(webkit_web_page_get_id(page))), nullptr, G_TYPE_NONE, 4,
      JSC_TYPE_VALUE, G_TYPE_STRING, G_TYPE_STRING, JSC_TYPE_VALUE));
  const GRef<JSCValue> global(jsc_context_get_global_object(context.get()));
  // Configurable, so that the bridge script can take it off the window.
  jsc_value_object_define_property_data(
      global.get(), rb::kRawBodyFunction,
      static_cast<JSCValuePropertyFlags>(JSC_VALUE_PROPERTY_CONFIGURABLE), fn.get());
  define_page_asset_function(g_extension, page, context.get(), global.get());
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* user_data) {
  auto* data = const_cast<GVariant*>(user_data);
  if (data == nullptr || !g_variant_is_of_type(data, G_VARIANT_TYPE_STRING)) return;
  g_page_origin = g_variant_get_string(data, nullptr);
  if (g_page_origin.empty()) return;
  g_extension = extension;
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
