/*
 * Tests the entry-name rule and the unpacker on archives built in memory. Names go straight to
 * enclosed_name; archives are unpacked into temporary folders, after which the returned error and
 * the files on disk are both checked. Some cases start as an ordinary archive whose bytes are then
 * altered in place, by patch for names and contents and by lie_about_sizes for recorded sizes.
 * These edits keep the length, so the offsets stored in the archive still hold.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "fixtures.hpp"
#include "web_update/extract.hpp"

namespace corvane::web_update {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::make_zip;
using testing::read_file;
using testing::TempDir;

// Replaces every occurrence of `from` by `to` (same length) in the archive bytes.
void patch(Bytes& bytes, std::string_view from, std::string_view to) {
  ASSERT_EQ(from.size(), to.size());
  // The sum on the left avoids an unsigned underflow when the archive is shorter than `from`. The
  // search runs to the end because a ZIP stores each name twice, in the local header and in the
  // central directory.
  for (std::size_t i = 0; i + from.size() <= bytes.size(); ++i) {
    if (std::memcmp(bytes.data() + i, from.data(), from.size()) == 0) {
      std::memcpy(bytes.data() + i, to.data(), to.size());
    }
  }
}

// Sets the recorded unpacked size of every entry, in local and central headers.
void lie_about_sizes(Bytes& zip, std::uint32_t size) {
  // 46 bytes is the fixed part of a central header, the longer of the two kinds, so the size
  // fields at offsets 22 and 24 stay within the buffer.
  for (std::size_t i = 0; i + 46 <= zip.size(); ++i) {
    std::uint32_t sig;
    // Headers can start at any offset, and memcpy avoids a misaligned read.
    std::memcpy(&sig, zip.data() + i, 4);
    if (sig == 0x04034b50) std::memcpy(zip.data() + i + 22, &size, 4);
    if (sig == 0x02014b50) std::memcpy(zip.data() + i + 24, &size, 4);
  }
}

TEST(EnclosedName, FollowsTheEnclosureRule) {
  // Each pair is a stored name and the path expected from it. "a/b/../../c" goes down two levels
  // and back up two, so "c" remains. "console.js" and "com10" only begin like device names, and
  // the dots in "..a" belong to a longer name.
  const std::pair<const char*, const char*> accepted[] = {
      {"index.html", "index.html"},
      {"a/b.js", "a/b.js"},
      {"a\\b.js", "a/b.js"},
      {"a/../b", "b"},
      {"./a/./b", "a/b"},
      {"a//b", "a/b"},
      {"a/b/../../c", "c"},
      {"dir/", "dir"},
      {"..a/b..", "..a/b.."},
      {"a\\..\\b", "b"},
      {"console.js", "console.js"},
      {"com10/nullable.js", "com10/nullable.js"},
      {"\xE5\x9B\xBE/a.png", "\xE5\x9B\xBE/a.png"},
  };
  for (const auto& [name, path] : accepted) {
    const auto p = enclosed_name(name);
    ASSERT_TRUE(p) << name;
    // The generic form uses forward slashes on every platform, so one expected string serves them
    // all.
    const std::u8string utf8 = p->generic_u8string();
    EXPECT_EQ(std::string(utf8.begin(), utf8.end()), path) << name;
  }
  // A name fails as soon as it climbs above its start: "a/../../x" goes to depth 1, 0, then -1,
  // even though a plain part follows.
  for (std::string_view name :
       {"/etc/passwd", "\\x", "C:/x", "c:x", "\\\\server\\share\\x", "//server/x", "..", "../x",
        "a/../../x", "a\\..\\..\\x", "..\\x", "a/b/../../../x",
        // Names Windows reads as a drive, a stream, a device or "..":
        "a/D:x", "a\\C:\\x", "a/b.js:stream", "CON", "a/nul.txt", "Com1.js", "lpt9", "a/aux .css",
        "a/LPT\xC2\xB9.txt", "a/COM\xC2\xB2", "a/.. /x", "a/.../x", "a/ /x"}) {
    EXPECT_FALSE(enclosed_name(name)) << name;
  }
  // The explicit length keeps the NUL in the view; a plain literal would end there and test the
  // valid name "a".
  EXPECT_FALSE(enclosed_name(std::string_view("a\0b", 3)));
}

TEST(ExtractBundle, WritesFilesAndFolders) {
  TempDir dir;
  const auto zip = make_zip({{"index.html", "<p>hi</p>"},
                             {"assets/", ""},
                             {"assets/app.js", "let a = 1;", false},
                             {"deep\\win\\style.css", "p{}"},
                             {"empty/", ""},
                             {"a/../b.txt", "b"}});
  ASSERT_TRUE(extract_bundle(zip, dir.path()));
  EXPECT_EQ(read_file(dir.path() / "index.html"), "<p>hi</p>");
  EXPECT_EQ(read_file(dir.path() / "assets/app.js"), "let a = 1;");
  EXPECT_EQ(read_file(dir.path() / "deep/win/style.css"), "p{}");
  EXPECT_EQ(read_file(dir.path() / "b.txt"), "b");
  // No file lies in this folder, so it can only come from its own entry.
  EXPECT_TRUE(fs::is_directory(dir.path() / "empty"));
}

TEST(ExtractBundle, LaterDuplicateOverwrites) {
  TempDir dir;
  // The second entry is written under another name of equal length, then renamed, which leaves two
  // entries called "index.html".
  auto zip = make_zip({{"index.html", "first"}, {"index.htmX", "second"}});
  patch(zip, "index.htmX", "index.html");
  ASSERT_TRUE(extract_bundle(zip, dir.path()));
  EXPECT_EQ(read_file(dir.path() / "index.html"), "second");
}

TEST(ExtractBundle, RefusesUnsafeNamesWithTheStoredName) {
  for (const char* name : {"/abs.txt", "C:/x.txt", "a/../../x", "..\\evil", "\\\\srv\\s\\x"}) {
    // Unpacking into "out" leaves a parent inside the temporary folder, where an entry that climbs
    // one level would be found.
    TempDir dir;
    const auto r = extract_bundle(make_zip({{"ok.txt", "1"}, {name, "x"}}), dir.path() / "out");
    ASSERT_FALSE(r) << name;
    // The message carries the name as stored, backslashes included, not a normalized path.
    EXPECT_EQ(r.error(), "unsafe path in bundle: " + std::string(name));
    EXPECT_FALSE(fs::exists(dir.path() / "x")) << name;
    EXPECT_FALSE(fs::exists(dir.path() / "evil")) << name;
  }
}

// A drive after the first part replaced the path built so far on Windows: the entry landed on
// that drive, outside the target.
TEST(ExtractBundle, RefusesADriveAfterOtherParts) {
  TempDir dir;
  // A random name keeps a file left by another run from being taken for an escape.
  const std::string escape = "corvane-escape-" + std::to_string(std::random_device()()) + ".txt";
  const std::string name = "a/C:" + escape;
  const auto r = extract_bundle(make_zip({{"index.html", "x"}, {name, "outside"}}), dir.path());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "unsafe path in bundle: " + name);
  // The refusal must come before the entry's parent folder is created.
  EXPECT_FALSE(fs::exists(dir.path() / "a"));
#ifdef _WIN32
  EXPECT_FALSE(fs::exists(fs::path("C:\\") / escape));
#endif
}

TEST(ExtractBundle, RefusesANulInTheStoredName) {
  TempDir dir;
  auto zip = make_zip({{"index.html", "x"}, {"abc/../../x", "y"}});
  // The length counts the NUL: 3 letters, 1 NUL and 7 more characters make 11. Without it the view
  // would be 3 long and patch would reject the unequal sizes.
  patch(zip, "abc/../../x", std::string_view("abc\0../../x", 11));
  const auto r = extract_bundle(zip, dir.path());
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("unsafe path in bundle: abc")) << r.error();
}

TEST(ExtractBundle, EnforcesTheRunningTotal) {
  // A total of exactly the limit passes; one byte more fails.
  const std::string half(600, 'a');
  TempDir ok_dir;
  // 600 + 600 = 1200 just fits, while 600 + 601 = 1201 does not. Each file alone is under the
  // limit, so only a sum across entries can catch the second case.
  EXPECT_TRUE(extract_bundle(make_zip({{"a", half}, {"b", half}}), ok_dir.path(), 1200));
  TempDir big_dir;
  const auto r = extract_bundle(make_zip({{"a", half}, {"b", half + "!"}}), big_dir.path(), 1200);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "the bundle is too large");
}

TEST(ExtractBundle, StopsACompressedBombWhoseDeclaredSizeLies) {
  TempDir dir;
  const std::uint64_t limit = 1 << 20;
  auto zip = make_zip({{"bomb.bin", std::string(8u << 20, '\0')}});
  // Confirms that 8 MiB of zeros really shrank, otherwise this would not be a test of compression.
  ASSERT_LT(zip.size(), 64u * 1024);
  // With 10 bytes declared, a check of the headers alone would let the entry pass the 1 MiB limit.
  lie_about_sizes(zip, 10);
  const auto r = extract_bundle(zip, dir.path(), limit);
  ASSERT_FALSE(r);
  // Whatever the reader makes of the lie, never more than the limit reaches the disk.
  std::error_code ec;
  const auto written = fs::file_size(dir.path() / "bomb.bin", ec);
  // The file may not exist at all; file_size then sets `ec` and its return value is no size, so it
  // counts as 0.
  EXPECT_LE(ec ? 0 : written, limit);
}

TEST(ExtractBundle, RefusesBrokenEncryptedAndCorruptArchives) {
  TempDir dir;
  EXPECT_FALSE(extract_bundle(testing::to_bytes("not a zip at all"), dir.path()));

  const auto encrypted =
      extract_bundle(make_zip({{"index.html", "secret", true, true}}), dir.path() / "enc");
  ASSERT_FALSE(encrypted);
  EXPECT_NE(encrypted.error().find("encrypted"), std::string::npos);

  // Flip one byte of stored data: the checksum no longer matches.
  auto zip = make_zip({{"index.html", "hello checksum", false}});
  // The entry is stored uncompressed, so its text appears literally in the archive where patch can
  // find it.
  patch(zip, "hello checksum", "hellO checksum");
  const auto corrupt = extract_bundle(zip, dir.path() / "crc");
  ASSERT_FALSE(corrupt);
  EXPECT_FALSE(corrupt.error().empty());
}

TEST(ExtractBundle, AcceptsExactly300MiBAndRefusesOneByteMore) {
  TempDir dir;
  const std::string chunk(100u << 20, 'z');
  auto entries = std::vector<testing::ZipEntry>{{"a", chunk}, {"b", chunk}, {"c", chunk}};
  // Passes no limit, so the default applies: three chunks of 100 MiB reach it exactly.
  ASSERT_TRUE(extract_bundle(make_zip(entries), dir.path() / "ok"));
  EXPECT_EQ(fs::file_size(dir.path() / "ok/c"), 100u << 20);
  // Frees 300 MiB of disk before the second archive is unpacked.
  fs::remove_all(dir.path() / "ok");
  entries.push_back({"d", "!"});
  const auto r = extract_bundle(make_zip(entries), dir.path() / "big");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "the bundle is too large");
  // Files unpacked before the refusal may remain, so their sizes are added up and held to the same
  // limit.
  std::uintmax_t on_disk = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir.path() / "big")) {
    if (e.is_regular_file()) on_disk += e.file_size();
  }
  EXPECT_LE(on_disk, MAX_BUNDLE_BYTES);
}

}  // namespace
}  // namespace corvane::web_update
