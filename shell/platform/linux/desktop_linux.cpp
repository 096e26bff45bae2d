// Known folders, the system's URL and file handlers, and starting a new copy of ourselves.
#include <gio/gio.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "shell/platform/host.hpp"
#include "shell/platform/linux/gobject_ref.hpp"

namespace corvane::shell::platform {

namespace fs = std::filesystem;

std::optional<fs::path> Desktop::executable_path() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec || p.empty()) return std::nullopt;
  return p;
}

std::optional<fs::path> Desktop::user_data_dir() {
  // XDG_DATA_HOME when set and absolute, else ~/.local/share.
  const char* dir = g_get_user_data_dir();
  if (dir == nullptr || *dir == '\0') return std::nullopt;
  return fs::path(dir);
}

fs::path Desktop::temp_dir() {
  return fs::path(g_get_tmp_dir());
}

std::optional<fs::path> Desktop::downloads_dir() {
  if (const char* d = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); d != nullptr && *d) {
    return fs::path(d);
  }
  const char* home = g_get_home_dir();
  if (home == nullptr || *home == '\0') return std::nullopt;
  return fs::path(home) / "Downloads";
}

std::expected<void, std::string> Desktop::open_url(const std::string& url) {
  GErrorPtr error;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, out(error))) {
    return std::unexpected(std::string(error ? error->message : "failed to open url"));
  }
  return {};
}

std::expected<void, std::string> Desktop::reveal_in_file_manager(const fs::path& p) {
  GRef<GFile> file(g_file_new_for_path(p.c_str()));
  GCharPtr uri(g_file_get_uri(file.get()));
  // The file manager interface selects the item; without one, open its folder.
  if (GRef<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)); bus) {
    const char* uris[] = {uri.get(), nullptr};
    GVariantRef reply(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, nullptr));
    if (reply) return {};
  }
  GRef<GFile> parent(g_file_get_parent(file.get()));
  GCharPtr parent_uri(g_file_get_uri(parent ? parent.get() : file.get()));
  GErrorPtr error;
  if (!g_app_info_launch_default_for_uri(parent_uri.get(), nullptr, out(error))) {
    return std::unexpected(std::string(error ? error->message : "failed to reveal the item"));
  }
  return {};
}

std::expected<void, std::string> Desktop::spawn_self(const std::vector<std::string>& args) {
  auto exe = executable_path();
  if (!exe) return std::unexpected(std::string("the executable path is unknown"));
  std::vector<char*> argv;
  std::string exe_text = exe->string();
  argv.push_back(exe_text.data());
  std::vector<std::string> copies(args.begin() + (args.empty() ? 0 : 1), args.end());
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  GErrorPtr error;
  GPid pid = 0;
  // The new process is not our child to wait for: it outlives us.
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &pid,
                     out(error))) {
    return std::unexpected(std::string(error ? error->message : "failed to restart"));
  }
  g_spawn_close_pid(pid);
  return {};
}

}  // namespace corvane::shell::platform
