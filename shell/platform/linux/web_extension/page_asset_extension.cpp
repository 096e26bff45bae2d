// Web-process side of the asset hand-over: the page's read(path, done) asks the shell for a
// page asset; the shell answers with the whole file in a sealed memory file, which is read here
// into the ArrayBuffer handed to the page.
#include "shell/platform/linux/web_extension/page_asset_extension.hpp"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "shell/platform/linux/gobject_ref.hpp"
#include "shell/platform/linux/page_asset_handover.hpp"

namespace {

using corvane::shell::platform::GErrorPtr;
using corvane::shell::platform::GRef;
using corvane::shell::platform::kPageAssetFunction;
using corvane::shell::platform::kPageAssetReplyMessage;
using corvane::shell::platform::kPageAssetRequestMessage;
using corvane::shell::platform::out;

WebKitWebExtension* g_extension = nullptr;

void fail(JSCValue* done, guint status, const char* text) {
  const GRef<JSCValue> result(
      jsc_value_function_call(done, G_TYPE_UINT, status, G_TYPE_STRING, text, G_TYPE_NONE));
}

// Reads `size` bytes at `offset` of `fd` into `into`; false on failure (errno set).
bool read_at(int fd, char* into, std::size_t size, std::size_t offset) {
  while (size > 0) {
    const ssize_t n = pread(fd, into, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    into += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::size_t>(n);
  }
  return true;
}

GRef<JSCValue> evaluate(JSCContext* context, const std::string& code) {
  GRef<JSCValue> value(jsc_context_evaluate(context, code.c_str(), -1));
  if (jsc_context_get_exception(context) != nullptr) {
    jsc_context_clear_exception(context);
    return nullptr;
  }
  return value;
}

// The memory file's bytes in a new ArrayBuffer of `context`, or nothing (errno set). JSC keeps
// every ArrayBuffer's bytes in its caged heap (a buffer over a mapping of the file would need
// the cage switched off, which the web process forbids and aborts on), and it will not transfer
// to a worker a buffer whose bytes C code has touched. So the page's buffer is JSC's own and
// untouched from here: the file is read a few MiB at a time into a staging array the page never
// sees, and JS copies each piece into place. Only sealed files are taken: the size must not
// change while they are read.
GRef<JSCValue> array_buffer_of(JSCContext* context, int fd) {
  const int seals = fcntl(fd, F_GET_SEALS);
  if (seals < 0 || (seals & (F_SEAL_SHRINK | F_SEAL_WRITE)) != (F_SEAL_SHRINK | F_SEAL_WRITE)) {
    errno = EPERM;
    return nullptr;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_size < 0) return nullptr;
  const auto size = static_cast<std::size_t>(st.st_size);
  constexpr std::size_t kPiece = 4 * 1024 * 1024;
  const std::size_t piece = std::min(size, kPiece);
  const GRef<JSCValue> target = evaluate(context, "new Uint8Array(" + std::to_string(size) + ")");
  const GRef<JSCValue> stage = evaluate(context, "new Uint8Array(" + std::to_string(piece) + ")");
  if (!target || !stage || !jsc_value_is_typed_array(target.get()) ||
      !jsc_value_is_typed_array(stage.get())) {
    errno = ENOMEM;
    return nullptr;
  }
  gsize staged = 0;
  auto* at = static_cast<char*>(jsc_value_typed_array_get_data(stage.get(), &staged));
  for (std::size_t offset = 0; offset < size; offset += piece) {
    const std::size_t n = std::min(piece, size - offset);
    if (!read_at(fd, at, n, offset)) return nullptr;
    const GRef<JSCValue> part(n == piece ? JSC_VALUE(g_object_ref(stage.get()))
                                         : jsc_value_object_invoke_method(
                                               stage.get(), "subarray", G_TYPE_UINT, 0u,
                                               G_TYPE_UINT, static_cast<guint>(n), G_TYPE_NONE));
    const GRef<JSCValue> ignored(
        jsc_value_object_invoke_method(target.get(), "set", JSC_TYPE_VALUE, part.get(),
                                       G_TYPE_DOUBLE, static_cast<double>(offset), G_TYPE_NONE));
    if (jsc_context_get_exception(context) != nullptr) {
      jsc_context_clear_exception(context);
      errno = EIO;
      return nullptr;
    }
  }
  return GRef<JSCValue>(jsc_value_object_get_property(target.get(), "buffer"));
}

void on_reply(GObject* source, GAsyncResult* result, gpointer user_data) {
  const GRef<JSCValue> done(JSC_VALUE(user_data));  // the reference read_from_page took
  GErrorPtr error;
  const GRef<WebKitUserMessage> reply(
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, out(error)));
  if (!reply) {
    fail(done.get(), 500, error ? error->message : "the shell did not answer");
    return;
  }
  GVariant* params = webkit_user_message_get_parameters(reply.get());
  if (params == nullptr || !g_variant_is_of_type(params, G_VARIANT_TYPE("(us)"))) {
    fail(done.get(), 500, "malformed reply from the shell");
    return;
  }
  guint status = 0;
  const char* text = nullptr;
  g_variant_get(params, "(u&s)", &status, &text);
  if (status != 200) {
    fail(done.get(), status, text);
    return;
  }
  GUnixFDList* fds = webkit_user_message_get_fd_list(reply.get());
  const int fd = fds != nullptr && g_unix_fd_list_get_length(fds) == 1
                     ? g_unix_fd_list_get(fds, 0, nullptr)
                     : -1;
  if (fd < 0) {
    fail(done.get(), 500, "malformed reply from the shell");
    return;
  }
  const GRef<JSCValue> bytes = array_buffer_of(jsc_value_get_context(done.get()), fd);
  const int saved = errno;
  close(fd);
  if (!bytes) {
    fail(done.get(), 500, std::strerror(saved));
    return;
  }
  const GRef<JSCValue> called(jsc_value_function_call(done.get(), G_TYPE_UINT, 200u, JSC_TYPE_VALUE,
                                                      bytes.get(), G_TYPE_NONE));
}

// read(path, done): `path` is the asset's URL path, still percent-encoded.
void read_from_page(const char* path, JSCValue* done, gpointer page_id_ptr) {
  if (done == nullptr || !jsc_value_is_function(done)) return;
  WebKitWebPage* page = webkit_web_extension_get_page(g_extension, GPOINTER_TO_UINT(page_id_ptr));
  if (page == nullptr) {
    fail(done, 500, "the page is gone");
    return;
  }
  WebKitUserMessage* message = webkit_user_message_new(
      kPageAssetRequestMessage, g_variant_new("(s)", path != nullptr ? path : ""));
  // The sent message is floating and taken by the call; on_reply owns the reference to `done`.
  webkit_web_page_send_message_to_view(page, message, nullptr, on_reply,
                                       corvane::shell::platform::add_ref(done).release());
}

}  // namespace

void define_page_asset_function(WebKitWebExtension* extension, WebKitWebPage* page,
                                JSCContext* context, JSCValue* global) {
  g_extension = extension;
  const GRef<JSCValue> fn(
      jsc_value_new_function(context, kPageAssetFunction, G_CALLBACK(read_from_page),
                             GUINT_TO_POINTER(static_cast<guint>(webkit_web_page_get_id(page))),
                             nullptr, G_TYPE_NONE, 2, G_TYPE_STRING, JSC_TYPE_VALUE));
  // Fixed for the document's life and not enumerated; it reads nothing the page could not
  // fetch from its own origin.
  jsc_value_object_define_property_data(global, kPageAssetFunction,
                                        static_cast<JSCValuePropertyFlags>(0), fn.get());
}
