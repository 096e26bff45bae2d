#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/data_layout.hpp"
#include "shell/tests/temp_dir.hpp"

namespace fs = std::filesystem;
using corvane::shell::choose_data_layout;

TEST(DataLayout, APortableTxtFileBesideTheExecutableMeansPortable) {
  TempDir exe;
  std::ofstream(exe.path() / "portable.txt").close();  // empty: its content is never read
  const auto layout = choose_data_layout(exe.path(), fs::path("/home/u/.local/share"), "/tmp");
  EXPECT_TRUE(layout.portable);
  EXPECT_EQ(layout.updates_dir, exe.path() / "data" / "web-updates");
  EXPECT_EQ(layout.webview_data_dir, exe.path() / "data" / "webview");
  EXPECT_FALSE(layout.persisted_scope_file.has_value());
  EXPECT_FALSE(fs::exists(exe.path() / "data")) << "choosing a layout creates nothing";
}

TEST(DataLayout, InstalledUnlessTheMarkerIsARegularFile) {
  TempDir with_folder;
  fs::create_directory(with_folder.path() / "portable.txt");
  TempDir without;
  const fs::path user_data = "/home/u/.local/share";
  for (const auto& exe_dir : {std::optional<fs::path>(with_folder.path()),
                              std::optional<fs::path>(without.path()), std::optional<fs::path>()}) {
    const auto layout = choose_data_layout(exe_dir, user_data, "/tmp");
    EXPECT_FALSE(layout.portable);
    EXPECT_EQ(layout.updates_dir, user_data / "com.velk.corvane" / "web-updates");
    EXPECT_FALSE(layout.webview_data_dir.has_value());
    EXPECT_EQ(layout.persisted_scope_file,
              user_data / "com.velk.corvane" / ".persisted-scope.json");
  }
}

TEST(DataLayout, TheTemporaryFolderStandsInForAnUnknownUserDataFolder) {
  const auto layout = choose_data_layout(std::nullopt, std::nullopt, "/var/tmp");
  EXPECT_EQ(layout.updates_dir, fs::path("/var/tmp/com.velk.corvane/web-updates"));
}
