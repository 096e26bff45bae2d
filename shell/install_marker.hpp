// The marker the installers leave in the folder they install into.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace corvane::shell {

// The installer replaces only a folder it made itself (it leaves ".corvane-install" there); a
// copy of the program run from elsewhere, a build folder for one, would be closed for nothing.
// Succeeds when `program_dir` carries the marker, else gives the refusal to pass to the page.
std::expected<void, std::string> check_installed_copy(const std::filesystem::path& program_dir);

}  // namespace corvane::shell
