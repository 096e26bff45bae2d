#include "shell/install_marker.hpp"

#include <system_error>

namespace corvane::shell {

std::expected<std::filesystem::path, std::string> installed_program_dir(
    const std::optional<std::filesystem::path>& executable) {
  if (!executable) return std::unexpected(std::string("the executable path is unknown"));
  auto dir = executable->parent_path();
  std::error_code ec;
  if (std::filesystem::is_regular_file(dir / ".corvane-install", ec)) return dir;
  return std::unexpected("this copy of the program in " + dir.string() +
                         " was not installed by its installer and cannot update itself");
}

}  // namespace corvane::shell
