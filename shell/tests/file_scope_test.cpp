#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "shell/fs_scope/file_scope.hpp"
#include "shell/fs_scope/persisted_scopes.hpp"
#include "shell/tests/temp_dir.hpp"

namespace fs = std::filesystem;
using corvane::shell::FileScope;

namespace {

struct Fixture {
  TempDir root;
  fs::path downloads = root.path() / "Downloads";
  fs::path elsewhere = root.path() / "elsewhere";
  // Windows' C++ runtime (MinGW) cannot make symbolic links, so the cases through links run
  // only where it can; everywhere else the links are required.
  bool links = false;
  Fixture() {
    fs::create_directories(downloads / "sub");
    fs::create_directories(elsewhere / "picked-folder" / "inner");
    std::ofstream(elsewhere / "picked.txt").close();
    std::ofstream(elsewhere / "sibling.txt").close();
    std::error_code ec;
    fs::create_directory_symlink(elsewhere, downloads / "link-out", ec);
    if (!ec) fs::create_directory_symlink(downloads / "sub", elsewhere / "link-in", ec);
    links = !ec;
#ifndef _WIN32
    if (!links) throw fs::filesystem_error("cannot make the fixture's links", ec);
#endif
  }
};

}  // namespace

TEST(FileScope, DownloadsAndBelowAreAllowedWhateverTheSpelling) {
  Fixture f;
  FileScope scope(f.downloads);
  std::vector<fs::path> allowed{f.downloads, f.downloads / "a.txt",
                                f.downloads / "sub" / "new" / "b.bin",
                                f.downloads / "sub" / ".." / "c.txt"};
  if (f.links) allowed.push_back(f.elsewhere / "link-in" / "x");
  for (const fs::path& p : allowed) EXPECT_TRUE(scope.check(p.string()).has_value()) << p;
  // The answer is the resolved path: what is written is what was checked.
  EXPECT_EQ(*scope.check((f.downloads / "sub" / ".." / "c.txt").string()), f.downloads / "c.txt");
  if (f.links) {
    EXPECT_EQ(*scope.check((f.elsewhere / "link-in" / "x").string()), f.downloads / "sub" / "x");
  }
}

TEST(FileScope, EscapesAreRefusedWithThePathAsGiven) {
  Fixture f;
  FileScope scope(f.downloads);
  std::vector<std::string> refused{
      (f.downloads / ".." / "outside.txt").string(), (f.root.path() / "Downloads2" / "x").string(),
      std::string("relative.txt"), (f.elsewhere / "picked.txt").string(),
      std::string("/etc/passwd")};
  if (f.links) refused.push_back((f.downloads / "link-out" / "x").string());
  for (const std::string& p : refused) {
    const auto r = scope.check(p);
    ASSERT_FALSE(r.has_value()) << p;
    EXPECT_EQ(r.error(), "forbidden path: " + p);
  }
}

TEST(FileScope, APickedFileAllowsItselfAndAPickedFolderEverythingBelow) {
  Fixture f;
  FileScope scope(std::nullopt);
  std::vector<fs::path> saved;
  scope.on_grant([&](const auto& grants) { saved = grants; });
  scope.allow(f.elsewhere / "picked.txt");
  scope.allow(f.elsewhere / "picked-folder");
  EXPECT_TRUE(scope.check((f.elsewhere / "picked.txt").string()));
  EXPECT_FALSE(scope.check((f.elsewhere / "sibling.txt").string()));
  EXPECT_TRUE(scope.check((f.elsewhere / "picked-folder" / "inner" / "new.txt").string()));
  EXPECT_FALSE(scope.check((f.elsewhere / "picked-folder" / ".." / "sibling.txt").string()));
  EXPECT_EQ(saved,
            (std::vector<fs::path>{f.elsewhere / "picked.txt", f.elsewhere / "picked-folder"}));
}

TEST(PersistedScopes, GrantsSurviveASaveAndLoadAndBrokenFilesGiveNothing) {
  TempDir dir;
  const fs::path file = dir.path() / "app" / ".persisted-scope.json";
  EXPECT_TRUE(corvane::shell::load_persisted_scopes(file).empty());
  const std::vector<fs::path> grants{"/home/u/Pictures", "/home/u/report 1.pdf"};
  corvane::shell::save_persisted_scopes(file, grants);
  EXPECT_EQ(corvane::shell::load_persisted_scopes(file), grants);
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
  std::ofstream(file) << "{\"allowed\": [";
  EXPECT_TRUE(corvane::shell::load_persisted_scopes(file).empty());
}
