// The marker the installers leave in the folder they install into.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace corvane::shell {

// The installer replaces only a folder it made itself (it leaves ".corvane-install" there); a
// copy of the program run from elsewhere, a build folder for one, would be closed for nothing.
// Gives the running program's folder when it carries the marker, else the refusal to pass to
// the page (also when the executable's path is unknown).
std::expected<std::filesystem::path, std::string> installed_program_dir(
    const std::optional<std::filesystem::path>& executable);

}  // namespace corvane::shell
