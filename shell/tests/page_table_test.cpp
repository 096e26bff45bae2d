// The table compiled into the executable must give back exactly what the page build wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "shell/page_table.hpp"

namespace fs = std::filesystem;
using corvane::shell::embedded_page_table;

namespace {

std::vector<std::uint8_t> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const fs::path kDist = CORVANE_PAGE_DIST;

}  // namespace

TEST(EmbeddedPageTable, EveryBuiltFileComesBackByteForByte) {
  std::size_t hashed_assets = 0;
  std::size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(kDist)) {
    if (!e.is_regular_file()) continue;
    ++files;
    const std::string key = fs::relative(e.path(), kDist).generic_string();
    const auto served = embedded_page_table().get(key);
    ASSERT_TRUE(served.has_value()) << key;
    EXPECT_EQ(*served, read_file(e.path())) << key;
    if (key.starts_with("assets/") && key.find('-') != std::string::npos) ++hashed_assets;
  }
  EXPECT_EQ(files, embedded_page_table().paths().size());
  EXPECT_TRUE(embedded_page_table().contains("index.html"));
  EXPECT_GT(hashed_assets, 0u) << "the page build should emit content-hashed assets";
}

TEST(EmbeddedPageTable, UnknownKeysGiveNothing) {
  for (const char* key : {"", "missing.js", "/index.html", "index.html/", "INDEX.HTML", "assets"}) {
    EXPECT_FALSE(embedded_page_table().get(key).has_value()) << key;
  }
}
