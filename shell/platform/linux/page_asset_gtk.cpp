// The shell's side of the asset hand-over: the web-process extension asks for a page asset by
// path; the shell reads it with the page server's rules and answers with the whole file in a
// sealed memory file, which the web process maps instead of receiving the bytes in pieces.
#include "shell/platform/linux/page_asset_gtk.hpp"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell/platform/linux/gobject_ref.hpp"
#include "shell/platform/linux/page_asset_handover.hpp"
#include "shell/platform/linux/raw_body_gtk.hpp"

namespace corvane::shell::platform {

namespace {

struct Binding {
  std::string page_origin;
  const PageAssetReader* read;
};

// A memory file holding `bytes`, sealed so that its size and contents stay as handed over for
// as long as the web process maps it; -1 on failure (errno set).
int sealed_memory_file(const std::vector<std::uint8_t>& bytes) {
  const int fd = memfd_create("corvane-page-asset", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  const auto* p = reinterpret_cast<const char*>(bytes.data());
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int saved = n < 0 ? errno : EIO;
      close(fd);
      errno = saved;
      return -1;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    const int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

void reply(WebKitUserMessage* message, guint32 status, const char* text,
           GUnixFDList* fds = nullptr) {
  GVariant* params = g_variant_new("(us)", status, text);
  webkit_user_message_send_reply(
      message, fds != nullptr
                   ? webkit_user_message_new_with_fd_list(kPageAssetReplyMessage, params, fds)
                   : webkit_user_message_new(kPageAssetReplyMessage, params));
}

gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer data) {
  if (g_strcmp0(webkit_user_message_get_name(message), kPageAssetRequestMessage) != 0) {
    return FALSE;
  }
  const auto* binding = static_cast<const Binding*>(data);
  GVariant* params = webkit_user_message_get_parameters(message);
  if (params == nullptr || !g_variant_is_of_type(params, G_VARIANT_TYPE("(s)"))) {
    reply(message, 400, "malformed asset request");
    return TRUE;
  }
  // The extension asks only from the page origin's main frame; the document the view shows
  // now must be of that origin too (a navigation away drops the right at once).
  if (origin_of(view) != binding->page_origin) {
    reply(message, 403, "forbidden");
    return TRUE;
  }
  const char* path = nullptr;
  g_variant_get(params, "(&s)", &path);
  PageAsset asset = (*binding->read)(path);
  if (asset.status != 200) {
    reply(message, static_cast<guint32>(asset.status), "not found");
    return TRUE;
  }
  const int fd = sealed_memory_file(asset.bytes);
  if (fd < 0) {
    reply(message, 500, std::strerror(errno));
    return TRUE;
  }
  asset.bytes = {};  // the memory file holds them now
  const GRef<GUnixFDList> fds(g_unix_fd_list_new());
  g_unix_fd_list_append(fds.get(), fd, nullptr);  // keeps a duplicate
  close(fd);
  reply(message, 200, "", fds.get());
  return TRUE;
}

}  // namespace

void serve_page_assets(WebKitWebView* view, const std::string& page_origin,
                       const PageAssetReader* read) {
  auto* binding = new Binding{page_origin, read};
  g_signal_connect_data(
      view, "user-message-received", G_CALLBACK(on_user_message), binding,
      [](gpointer p, GClosure*) { delete static_cast<Binding*>(p); }, GConnectFlags{});
}

}  // namespace corvane::shell::platform
