#include "shell/install_marker.hpp"

#include <system_error>

namespace corvane::shell {

std::expected<void, std::string> check_installed_copy(const std::filesystem::path& program_dir) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(program_dir / ".corvane-install", ec)) return {};
  return std::unexpected("this copy of the program in " + program_dir.string() +
                         " was not installed by its installer and cannot update itself");
}

}  // namespace corvane::shell
