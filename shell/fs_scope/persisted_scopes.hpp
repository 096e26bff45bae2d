// Keeps the user's dialog picks across runs in one JSON file (installed layout only).
#pragma once

#include <filesystem>
#include <vector>

namespace corvane::shell {

std::vector<std::filesystem::path> load_persisted_scopes(const std::filesystem::path& file);
// Written through a temporary file and a rename; a failed save is silent.
void save_persisted_scopes(const std::filesystem::path& file,
                           const std::vector<std::filesystem::path>& grants);

}  // namespace corvane::shell
