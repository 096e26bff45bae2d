// The shell's side of the asset hand-over: the web-process extension asks for a page asset by
// path; the shell finds it with the page server's rules and answers with the whole file in a
// sealed memory file, which the web process reads instead of receiving the bytes in pieces. A
// bundle file is copied into the memory file by the kernel; built-in page files are written.
#include "shell/platform/linux/page_asset_gtk.hpp"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell/platform/linux/gobject_ref.hpp"
#include "shell/platform/linux/page_asset_handover.hpp"
#include "shell/platform/linux/raw_body_gtk.hpp"
#include "web_update/file_io.hpp"

namespace corvane::shell::platform {

namespace {

struct Binding {
  std::string page_origin;
  const PageAssetReader* read;
};

// Copies `size` bytes of `from` into `to` inside the kernel, without passing them through a
// buffer of this process.
bool copy_file(int from, int to, std::size_t size) {
  off_t offset = 0;
  while (static_cast<std::size_t>(offset) < size) {
    const ssize_t n = sendfile(to, from, &offset, size - static_cast<std::size_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;  // the file shrank meanwhile
      return false;
    }
  }
  return true;
}

// A memory file holding the asset, sealed so that its size and contents stay as handed over
// for as long as the web process reads it; -1 on failure (errno set, ENOENT when the bundle
// file has gone since it was looked up).
int sealed_memory_file(const PageAsset& asset) {
  web_update::Fd memory(memfd_create("corvane-page-asset", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (memory.get() < 0) return -1;
  if (asset.file) {
    const web_update::Fd file(open(asset.file->c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (file.get() < 0 || fstat(file.get(), &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) {
      errno = ENOENT;
      return -1;
    }
    if (!copy_file(file.get(), memory.get(), static_cast<std::size_t>(st.st_size))) return -1;
  } else if (!web_update::write_all(memory, asset.bytes)) {
    return -1;
  }
  if (fcntl(memory.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) !=
      0) {
    return -1;
  }
  return memory.release();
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
  const int fd = sealed_memory_file(asset);
  if (fd < 0) {
    if (errno == ENOENT) {
      reply(message, 404, "not found");
    } else {
      reply(message, 500, std::strerror(errno));
    }
    return TRUE;
  }
  asset = {};  // the memory file holds the bytes now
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
