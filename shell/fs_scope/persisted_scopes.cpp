#include "shell/fs_scope/persisted_scopes.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

namespace corvane::shell {

namespace fs = std::filesystem;

std::vector<fs::path> load_persisted_scopes(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return {};
  const auto j = nlohmann::ordered_json::parse(in, nullptr, /*allow_exceptions=*/false);
  std::vector<fs::path> out;
  if (!j.is_object() || !j.contains("allowed") || !j["allowed"].is_array()) return out;
  for (const auto& p : j["allowed"]) {
    if (p.is_string()) out.emplace_back(p.get<std::string>());
  }
  return out;
}

void save_persisted_scopes(const fs::path& file, const std::vector<fs::path>& grants) {
  nlohmann::ordered_json j = {{"allowed", nlohmann::ordered_json::array()}};
  for (const auto& p : grants) j["allowed"].push_back(p.string());
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  const fs::path tmp = file.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    if (!out) return;
    out << j.dump(2);
    if (!out) return;
  }
  fs::rename(tmp, file, ec);
}

}  // namespace corvane::shell
