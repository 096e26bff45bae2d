// Where the program keeps its data: portable (beside the executable) when a regular file
// "portable.txt" stands in the executable's folder, installed (per-user data folder) otherwise.
#pragma once

#include <filesystem>
#include <optional>

namespace corvane::shell {

struct DataLayout {
  bool portable = false;
  std::filesystem::path updates_dir;
  // Only in portable mode; installed mode keeps the webview's default location.
  std::optional<std::filesystem::path> webview_data_dir;
  // Where persisted file-scope grants live; none in portable mode (nothing is kept).
  std::optional<std::filesystem::path> persisted_scope_file;
};

// `exe_dir` is the executable's folder if known; `user_data_dir` the per-user data folder if
// it could be resolved; `temp_dir` takes its place otherwise. Nothing is created here.
DataLayout choose_data_layout(const std::optional<std::filesystem::path>& exe_dir,
                              const std::optional<std::filesystem::path>& user_data_dir,
                              const std::filesystem::path& temp_dir);

}  // namespace corvane::shell
