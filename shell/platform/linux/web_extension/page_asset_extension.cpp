// Web-process side of the asset hand-over: the page's read(path, done) asks the shell for a
// page asset; the shell answers with the whole file in a sealed memory file, which is read here
// into the ArrayBuffer handed to the page.
#include "shell/platform/linux/web_extension/page_asset_extension.hpp"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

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

// Asks the kernel to back [data, data + size) with huge pages where it can. A new buffer's memory
// is untouched, and filling it page by page costs one fault per 4 KiB, which is most of the
// time a large asset takes (on virtual machines with shadow page tables most of all); with huge
// pages it is one fault per 2 MiB. Only a hint: where transparent huge pages are off, or on for
// all memory anyway, nothing changes. The range is shrunk to whole pages inside the buffer, so
// the advice never reaches memory that is not the buffer's.
void advise_huge_pages(void* data, std::size_t size) {
  constexpr std::size_t kWorthIt = 4 * 1024 * 1024;  // holds at least one whole huge page
  if (size < kWorthIt) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (start + page - 1) & ~(page - 1);
  const std::uintptr_t end = (start + size) & ~(page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// The memory file's bytes in a new ArrayBuffer of `context`, or nothing (errno set). JSC keeps
// every ArrayBuffer's bytes in its caged heap (a buffer over a mapping of the file would need
// the cage switched off, which the web process forbids and aborts on), so the file is read
// straight into a buffer JSC allocates. Reading its bytes from C pins that buffer: JSC refuses
// to transfer it (structuredClone or postMessage with it in the transfer list throw a
// TypeError), so a page that posts it to a worker posts a copy. One copy, from the memory file
// into the page's buffer, is the least there can be. Only sealed files are taken: the size must
// not change while they are read.
GRef<JSCValue> array_buffer_of(JSCContext* context, int fd) {
  const int seals = fcntl(fd, F_GET_SEALS);
  if (seals < 0 || (seals & (F_SEAL_SHRINK | F_SEAL_WRITE)) != (F_SEAL_SHRINK | F_SEAL_WRITE)) {
    errno = EPERM;
    return nullptr;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_size < 0) return nullptr;
  const auto size = static_cast<std::size_t>(st.st_size);
  const GRef<JSCValue> bytes(jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size));
  if (jsc_context_get_exception(context) != nullptr) jsc_context_clear_exception(context);
  if (!bytes || !jsc_value_is_typed_array(bytes.get()) ||
      jsc_value_typed_array_get_length(bytes.get()) != size) {
    errno = ENOMEM;
    return nullptr;
  }
  if (size > 0) {
    gsize length = 0;
    void* data = jsc_value_typed_array_get_data(bytes.get(), &length);
    if (data == nullptr || length != size) {
      errno = ENOMEM;
      return nullptr;
    }
    advise_huge_pages(data, size);
    if (!read_at(fd, static_cast<char*>(data), size, 0)) return nullptr;
  }
  return GRef<JSCValue>(jsc_value_typed_array_get_buffer(bytes.get()));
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
