// The installed layout's folder comes from the Roaming AppData known folder, or the temporary
// folder when that cannot be resolved; portable mode ignores the known folder altogether.
#include "shell/platform/windows/known_folders.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "shell/data_layout.hpp"
#include "shell/tests/temp_dir.hpp"

namespace corvane::shell::platform {
namespace {

namespace fs = std::filesystem;

// Returns a copy that known_folder can release with CoTaskMemFree, as it does with the system's
// strings.
PWSTR co_string(const wchar_t* text) {
  // The extra character is the terminator: an empty text still takes 2 bytes and gives a pointer
  // that is not null.
  const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
  auto* out = static_cast<PWSTR>(CoTaskMemAlloc(bytes));
  std::memcpy(out, text, bytes);
  return out;
}

// Answers FOLDERID_RoamingAppData with `roaming` (or fails with `hr`), every other id with an
// error, and records which ids were asked for.
struct FakeKnownFolders {
  const wchar_t* roaming = nullptr;
  HRESULT hr = S_OK;
  // Counts the requests for the roaming folder, so that a test can tell that the lookup really
  // ran.
  int roaming_lookups = 0;

  KnownFolderLookup lookup() {
    // The lookup holds a pointer to this object, which must therefore outlive it.
    return [this](REFKNOWNFOLDERID id, PWSTR* path) -> HRESULT {
      if (!IsEqualGUID(id, FOLDERID_RoamingAppData)) {
        *path = nullptr;
        return E_INVALIDARG;
      }
      ++roaming_lookups;
      // The system hands out a string to free even when it fails.
      *path = co_string(roaming != nullptr ? roaming : L"");
      return hr;
    };
  }
};

TEST(KnownFolders, ResolvesOrFallsBackToTheTemporaryFolder) {
  // An empty answer with S_OK and a plain failure must both end in the temporary folder; they take
  // different branches of the condition in known_folder.
  struct Case {
    const char* name;
    const wchar_t* roaming;
    HRESULT hr;
    fs::path expected_updates;
  };
  const fs::path temp = L"C:\\Temp";
  const Case cases[] = {
      {"resolved", L"C:\\Users\\ana\\AppData\\Roaming", S_OK,
       fs::path(L"C:\\Users\\ana\\AppData\\Roaming") / "com.velk.corvane" / "web-updates"},
      {"lookup fails", L"", E_FAIL, temp / "com.velk.corvane" / "web-updates"},
      {"empty answer", L"", S_OK, temp / "com.velk.corvane" / "web-updates"},
  };
  for (const Case& c : cases) {
    FakeKnownFolders fake{c.roaming, c.hr};
    const auto roaming = known_folder(FOLDERID_RoamingAppData, fake.lookup());
    const DataLayout layout = choose_data_layout(std::nullopt, roaming, temp);
    // Exactly one lookup: the fallback comes from the layout, not from a second question to the
    // system.
    EXPECT_EQ(fake.roaming_lookups, 1) << c.name;
    EXPECT_FALSE(layout.portable) << c.name;
    EXPECT_EQ(layout.updates_dir, c.expected_updates) << c.name;
    ASSERT_TRUE(layout.persisted_scope_file.has_value()) << c.name;
    // The scope file lies beside the updates folder, in the application's own folder, also when
    // that is under the temporary folder.
    EXPECT_EQ(layout.persisted_scope_file->parent_path(), c.expected_updates.parent_path())
        << c.name;
  }
}

TEST(KnownFolders, TwoUsersGetSeparateUpdateFolders) {
  // The result code is left at its default, S_OK.
  FakeKnownFolders ana{L"C:\\Users\\ana\\AppData\\Roaming"};
  FakeKnownFolders bo{L"C:\\Users\\bo\\AppData\\Roaming"};
  // Both layouts share the executable's folder and the temporary folder, so only the roaming
  // folder can make them differ.
  const fs::path exe_dir = L"C:\\Program Files\\VELK Corvane";
  const auto a =
      choose_data_layout(exe_dir, known_folder(FOLDERID_RoamingAppData, ana.lookup()), L"C:\\Temp");
  const auto b =
      choose_data_layout(exe_dir, known_folder(FOLDERID_RoamingAppData, bo.lookup()), L"C:\\Temp");
  EXPECT_NE(a.updates_dir, b.updates_dir);
}

TEST(KnownFolders, PortableMarkerKeepsEverythingBesideTheExecutable) {
  TempDir exe_dir;
  // The temporary stream is closed at the end of this statement, so the marker is on disk before
  // the layout is chosen.
  std::ofstream(exe_dir.path() / "portable.txt").put('\n');
  // The roaming folder resolves here, which shows that the marker wins over a usable known folder.
  FakeKnownFolders fake{L"C:\\Users\\ana\\AppData\\Roaming"};
  const auto layout = choose_data_layout(
      exe_dir.path(), known_folder(FOLDERID_RoamingAppData, fake.lookup()), L"C:\\Temp");
  EXPECT_TRUE(layout.portable);
  EXPECT_EQ(layout.updates_dir, exe_dir.path() / "data" / "web-updates");
  EXPECT_EQ(layout.webview_data_dir, exe_dir.path() / "data" / "webview");
  EXPECT_FALSE(layout.persisted_scope_file.has_value());
}

TEST(KnownFolders, AFolderNamedLikeTheMarkerDoesNotCount) {
  TempDir exe_dir;
  // The name matches the marker, but a directory must not switch to portable mode.
  fs::create_directory(exe_dir.path() / "portable.txt");
  const auto layout = choose_data_layout(exe_dir.path(), std::nullopt, L"C:\\Temp");
  EXPECT_FALSE(layout.portable);
}

}  // namespace
}  // namespace corvane::shell::platform
