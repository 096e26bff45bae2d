// Known folders, the system's URL and file handlers, starting a new copy of ourselves and
// starting the application installer.
#include <gio/gio.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "shell/install_marker.hpp"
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

namespace {

std::string errno_text(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// Writes `bytes` to a new executable file only this user can touch.
std::expected<fs::path, std::string> write_private_executable(std::span<const std::uint8_t> bytes) {
  std::string pattern = (Desktop::temp_dir() / "corvane-installer-XXXXXX").string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return std::unexpected(errno_text("cannot create the installer file"));
  const auto fail = [&](const char* what) -> std::expected<fs::path, std::string> {
    auto error = errno_text(what);
    close(fd);
    unlink(pattern.c_str());
    return std::unexpected(std::move(error));
  };
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("cannot write the installer file");
    written += static_cast<std::size_t>(n);
  }
  if (fchmod(fd, 0700) != 0) return fail("cannot make the installer executable");
  if (close(fd) != 0) {
    auto error = errno_text("cannot write the installer file");
    unlink(pattern.c_str());
    return std::unexpected(std::move(error));
  }
  return fs::path(pattern);
}

}  // namespace

std::expected<void, std::string> Desktop::start_installer(std::span<const std::uint8_t> installer) {
  const auto program_dir = installed_program_dir(executable_path());
  if (!program_dir) return std::unexpected(program_dir.error());
  auto file = write_private_executable(installer);
  if (!file) return std::unexpected(file.error());

  // Passive (no questions) and restarting the program when done; it replaces the folder this
  // executable lives in once this process (whose id it waits for) has exited.
  std::vector<std::string> args{file->string(),
                                "--passive",
                                "--restart",
                                "--target",
                                program_dir->string(),
                                "--wait-pid",
                                std::to_string(getpid())};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  GErrorPtr error;
  GPid pid = 0;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &pid,
                     out(error))) {
    unlink(file->c_str());
    return std::unexpected(std::string(error ? error->message : "the installer did not start"));
  }
  // The installer outlives us and removes its own file.
  g_spawn_close_pid(pid);
  return {};
}

}  // namespace corvane::shell::platform
