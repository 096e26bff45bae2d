// The shell's side of the byte-body hand-over: the web-process extension sends the call's
// path and headers with a memory file holding the body; the call is then served exactly like a
// request to the bridge scheme, and its answer goes back as the message's reply.
#include "shell/platform/linux/raw_body_gtk.hpp"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "shell/bridge/raw_body_handover.hpp"
#include "shell/platform/linux/gobject_ref.hpp"

namespace corvane::shell::platform {

namespace {

struct Binding {
  std::string scheme;
  const SchemeHandler* handler;
};

// Maps the memory file read-only, populated in one go: faulting in a large body page by page
// costs more than the hand-over itself. The mapping lives as long as any copy of the body.
// Only sealed files are taken: the sender must not be able to change the bytes after a command
// has checked them, nor shrink the file under the mapping.
std::optional<ByteBody> map_memory_file(int fd) {
  const int seals = fcntl(fd, F_GET_SEALS);
  if (seals < 0 || (seals & (F_SEAL_WRITE | F_SEAL_SHRINK)) != (F_SEAL_WRITE | F_SEAL_SHRINK)) {
    return std::nullopt;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_size < 0) return std::nullopt;
  const auto size = static_cast<std::size_t>(st.st_size);
  if (size == 0) return ByteBody();
  void* at = mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
  if (at == MAP_FAILED) return std::nullopt;
  std::shared_ptr<const void> keeper(at,
                                     [size](const void* p) { munmap(const_cast<void*>(p), size); });
  return ByteBody(std::move(keeper), {static_cast<const std::uint8_t*>(at), size});
}

void reply(WebKitUserMessage* message, guint32 status, std::string_view body) {
  GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, body.data(), body.size(), 1);
  GVariant* params = g_variant_new("(u@ay)", status, bytes);
  webkit_user_message_send_reply(message,
                                 webkit_user_message_new(bridge::kRawBodyReplyMessage, params));
}

void refuse(WebKitUserMessage* message, std::string_view why) {
  reply(message, 400, why);
}

gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer data) {
  if (g_strcmp0(webkit_user_message_get_name(message), bridge::kRawBodyRequestMessage) != 0) {
    return FALSE;
  }
  const auto* binding = static_cast<const Binding*>(data);
  GVariant* params = webkit_user_message_get_parameters(message);
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  if (params == nullptr || !g_variant_is_of_type(params, G_VARIANT_TYPE("(ss)")) ||
      fds == nullptr || g_unix_fd_list_get_length(fds) != 1) {
    refuse(message, "malformed bridge message");
    return TRUE;
  }
  const char* path = nullptr;
  const char* headers_json = nullptr;
  g_variant_get(params, "(&s&s)", &path, &headers_json);

  SchemeRequest request;
  request.method = "POST";
  request.path = path;
  request.uri = binding->scheme + "://localhost" + request.path;
  request.from_main_view = true;  // only the main view is connected
  const nlohmann::json headers = nlohmann::json::parse(headers_json, nullptr, false);
  if (!headers.is_object()) {
    refuse(message, "malformed bridge message");
    return TRUE;
  }
  for (const auto& [name, value] : headers.items()) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "origin" || !value.is_string()) continue;
    request.headers.emplace_back(name, value.get<std::string>());
  }
  request.headers.emplace_back("Origin", origin_of(view));

  const int fd = g_unix_fd_list_get(fds, 0, nullptr);
  std::optional<ByteBody> body;
  if (fd >= 0) {
    body = map_memory_file(fd);
    close(fd);
  }
  if (!body) {
    refuse(message, "the call's bytes could not be read");
    return TRUE;
  }
  request.body = std::move(*body);

  // Held until answered; an unanswered call still drops its reference.
  std::shared_ptr<WebKitUserMessage> held = share_ref(message);
  auto answered = std::make_shared<bool>(false);
  (*binding->handler)(std::move(request), [held, answered](PageResponse answer) {
    if (*answered) return;
    *answered = true;
    reply(held.get(), static_cast<guint32>(answer.status),
          {reinterpret_cast<const char*>(answer.body.data()), answer.body.size()});
  });
  return TRUE;
}

}  // namespace

std::string origin_of(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  if (uri == nullptr) return {};
  const GUriRef parsed(g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr));
  if (!parsed) return {};
  std::string origin = std::string(g_uri_get_scheme(parsed.get())) + "://";
  if (const char* host = g_uri_get_host(parsed.get())) origin += host;
  if (const gint port = g_uri_get_port(parsed.get()); port > 0) {
    origin += ":" + std::to_string(port);
  }
  return origin;
}

void load_raw_body_extension(WebKitWebContext* context, const std::filesystem::path& folder,
                             const std::string& page_origin) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return;
  webkit_web_context_set_web_extensions_directory(context, folder.c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(
      context, g_variant_new_string(page_origin.c_str()));
}

void accept_raw_bodies(WebKitWebView* view, const std::string& scheme,
                       const SchemeHandler* handler) {
  auto* binding = new Binding{scheme, handler};
  g_signal_connect_data(
      view, "user-message-received", G_CALLBACK(on_user_message), binding,
      [](gpointer p, GClosure*) { delete static_cast<Binding*>(p); }, GConnectFlags{});
}

}  // namespace corvane::shell::platform
