#include <gtest/gtest.h>

#include <random>

#include "fixtures.hpp"
#include "memory_assets.hpp"
#include "web_update/bundle_assets.hpp"
#include "web_update/page_lookup.hpp"

namespace corvane::web_update {
namespace {

namespace fs = std::filesystem;

std::string text(const std::optional<std::vector<std::uint8_t>>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<nothing>");
}

// The built-in page: two files.
testing::MemoryAssets builtin_page() {
  return testing::MemoryAssets(
      {{"assets/builtin-1234.js", "builtin script"}, {"index.html", "builtin index"}});
}

TEST(BundleAssets, ServesTheActiveBundleOnlyAndFollowsSwitches) {
  testing::TempDir dir;
  testing::write_file(dir.path() / "0.3.0/index.html", "bundle index");
  testing::write_file(dir.path() / "0.3.0/assets/app.js", "bundle script");
  testing::write_file(dir.path() / "0.3.0/jobs.html", "jobs page");
  testing::write_file(dir.path() / "state.json", "{}");
#ifndef _WIN32
  // Plain names on Linux, yet refused: Windows would read a drive and a device in them.
  testing::write_file(dir.path() / "0.3.0/assets/D:app.js", "decoy");
  testing::write_file(dir.path() / "0.3.0/CON", "decoy");
#endif
  const testing::MemoryAssets builtin = builtin_page();
  const auto active = std::make_shared<ActiveDir>();
  const BundleAssets assets(active, builtin);

  EXPECT_EQ(text(assets.get("index.html")), "builtin index");
  EXPECT_EQ(text(assets.get("assets/builtin-1234.js")), "builtin script");
  EXPECT_FALSE(assets.file_of("index.html"));  // the built-in page has no files

  active->set(dir.path() / "0.3.0");  // as web_update_apply does
  const std::pair<const char*, const char*> cases[] = {
      {"index.html", "bundle index"},
      {"/index.html", "bundle index"},
      {"///assets/app.js", "bundle script"},
      {"assets\\app.js", "bundle script"},
      {"assets/./app.js", "bundle script"},
      {"assets/builtin-1234.js", "<nothing>"},  // no fallback to the built-in table
      {"/../state.json", "<nothing>"},
      {"assets/../index.html", "<nothing>"},
      {"./index.html", "<nothing>"},
      {"C:/index.html", "<nothing>"},
      {"\\\\server\\share\\index.html", "<nothing>"},
      {"assets\\..\\index.html", "<nothing>"},
      {"assets/D:app.js", "<nothing>"},  // a drive after the first part
      {"index.html:stream", "<nothing>"},
      {"CON", "<nothing>"},
      {"assets/NUL.txt", "<nothing>"},
      {"assets/.. /index.html", "<nothing>"},
      {"assets", "<nothing>"},  // a directory
      {"", "<nothing>"},
  };
  for (const auto& [key, expected] : cases) {
    EXPECT_EQ(text(assets.get(key)), expected) << key;
    // A reader that takes the file itself gets exactly the files get() reads.
    const auto file = assets.file_of(key);
    EXPECT_EQ(file.has_value(), std::string_view(expected) != "<nothing>") << key;
    if (file) {
      EXPECT_EQ(testing::read_file(*file), expected) << key;
    }
  }

#ifdef _WIN32
  // A drive after the first part replaced the bundle folder: the file came from that drive.
  const std::string outside = "corvane-outside-" + std::to_string(std::random_device()()) + ".txt";
  testing::write_file(fs::path("C:\\") / outside, "outside");
  EXPECT_EQ(text(assets.get("assets/C:" + outside)), "<nothing>");
  fs::remove(fs::path("C:\\") / outside);
#endif

  // Files are read afresh on every request.
  testing::write_file(dir.path() / "0.3.0/index.html", "changed");
  EXPECT_EQ(text(assets.get("index.html")), "changed");

  // The lookup chain: a file-less route gets the bundle's index.html, never a built-in file.
  EXPECT_EQ(lookup_page(assets, "jobs")->key, "jobs.html");
  EXPECT_EQ(text(lookup_page(assets, "jobs/42")->bytes), "changed");
  EXPECT_EQ(text(lookup_page(assets, "assets/builtin-1234.js")->bytes), "changed");
  EXPECT_EQ(lookup_page(assets, "assets/app.js")->key, "assets/app.js");

  active->set(std::nullopt);  // as web_update_reset does
  EXPECT_EQ(text(assets.get("index.html")), "builtin index");
  EXPECT_EQ(assets.paths(),
            (std::vector<std::string_view>{"assets/builtin-1234.js", "index.html"}));
}

TEST(BundleAssets, LookupFindsFolderIndexes) {
  testing::TempDir dir;
  testing::write_file(dir.path() / "b/index.html", "docs index");
  testing::write_file(dir.path() / "index.html", "root");
  const testing::MemoryAssets builtin = builtin_page();
  const auto active = std::make_shared<ActiveDir>(dir.path());
  const BundleAssets assets(active, builtin);
  EXPECT_EQ(lookup_page(assets, "b")->key, "b/index.html");
  EXPECT_EQ(lookup_page(assets, "")->key, "index.html");
  fs::remove(dir.path() / "index.html");
  EXPECT_FALSE(lookup_page(assets, "missing"));
}

}  // namespace
}  // namespace corvane::web_update
