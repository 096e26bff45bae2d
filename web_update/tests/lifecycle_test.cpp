// The launch lifecycle across simulated restarts: each `restart()` is a fresh init over the
// same updates directory, as a new process would do.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "memory_assets.hpp"
#include "web_update/bundle_assets.hpp"
#include "web_update/constants.hpp"
#include "web_update/web_updates.hpp"

namespace corvane::web_update {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
// The version the build gives the application; the shell passes the same one.
constexpr std::string_view kAppVersion = CORVANE_APP_VERSION;
using testing::write_file;

// Keeps the updates folder on disk while the WebUpdates objects come and go. Tests arrange bundles
// and a state file first, call restart(), then compare the saved state with what the new instance
// reports.
class LifecycleTest : public ::testing::Test {
 protected:
  // A subfolder that does not exist at first, so start-up has to create it.
  fs::path dir() const { return tmp_.path() / "web-updates"; }
  // An installed bundle as the installer leaves it.
  void place_bundle(const std::string& version, const std::string& manifest_version = "",
                    std::uint32_t api = NATIVE_API) {
    // An empty manifest_version means the manifest agrees with the folder name; passing another
    // version or api produces a mismatched bundle.
    write_file(dir() / version / "index.html", "<p>" + version + "</p>");
    write_file(dir() / version / ".corvane-bundle.json",
               serialize_bundle_meta({manifest_version.empty() ? version : manifest_version, api}));
  }
  void write_state(const StateFile& s) { write_file(dir() / "state.json", serialize_state(s)); }
  // value() throws when the file does not parse, so a corrupt state file fails the test instead of
  // comparing as a default.
  StateFile disk_state() const { return parse_state(read_file(dir() / "state.json")).value(); }
  // Captures stderr during init alone, so the text holds just the start-up messages. Without an
  // error_stream the text is dropped. In `updates = restart()` the old instance is released after
  // the new one has started.
  std::shared_ptr<WebUpdates> restart(std::string* error_stream = nullptr) {
    ::testing::internal::CaptureStderr();
    auto updates = WebUpdates::init(dir(), false);
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (error_stream) *error_stream = err;
    return updates;
  }

  testing::TempDir tmp_;
  // Holds no pages, so a lookup that finds nothing shows that the request went to the built-in
  // side rather than to a bundle.
  const testing::MemoryAssets empty_builtin_page_;
};

// The state after a bundle's first launch: active, not confirmed, one launch counted. Finding this
// at the next start means the page never confirmed.
StateFile trial(const std::string& v) {
  return {v, false, 1, std::nullopt, {}};
}
// The state once the page has confirmed: the launch count is back to 0.
StateFile confirmed(const std::string& v) {
  return {v, true, 0, std::nullopt, {}};
}

TEST_F(LifecycleTest, FirstStartWritesTheDefaultStateAndReportsTheBuiltInPage) {
  const auto updates = restart();
  EXPECT_TRUE(fs::is_directory(dir()));
  EXPECT_EQ(read_file(dir() / "state.json"), serialize_state(StateFile{}));
  // With no bundle active, webVersion equals embeddedWebVersion, 0.2.1, which is separate from the
  // application's own 0.2.2.
  EXPECT_EQ(
      updates->status(kAppVersion, false).dump(),
      R"({"appVersion":"0.2.2","nativeApi":1,"embeddedWebVersion":"0.2.1",)"
      R"("webVersion":"0.2.1","fromUpdate":false,"staged":null,"dev":false,"portable":false})");
  EXPECT_EQ(updates->active_dir()->get(), std::nullopt);
  EXPECT_EQ(updates->current_web_version(), "0.2.1");
  EXPECT_TRUE(
      WebUpdates::init(tmp_.path() / "p", true)->status(kAppVersion, true)["portable"].get<bool>());
}

TEST_F(LifecycleTest, StagedBundleGetsOneTrialLaunchThenConfirms) {
  place_bundle("0.3.0");
  // Nothing is active and 0.3.0 is staged, so this start promotes it: staged becomes active and
  // launches goes from 0 to 1.
  write_state({std::nullopt, false, 0, "0.3.0", {}});
  auto updates = restart();
  EXPECT_EQ(disk_state(), trial("0.3.0"));
  EXPECT_EQ(updates->active_dir()->get(), dir() / "0.3.0");
  const auto status = updates->status(kAppVersion, false);
  EXPECT_EQ(status["webVersion"], "0.3.0");
  EXPECT_EQ(status["fromUpdate"], true);

  // Confirming sets the flag and clears the count on disk, which is what lets the next start keep
  // the bundle.
  updates->confirm();
  EXPECT_EQ(disk_state(), confirmed("0.3.0"));
  updates = restart();  // confirmed bundles stay
  EXPECT_EQ(disk_state(), confirmed("0.3.0"));
  EXPECT_EQ(updates->active_dir()->get(), dir() / "0.3.0");
}

TEST_F(LifecycleTest, UnconfirmedTrialIsRolledBackAndListedAsBad) {
  place_bundle("0.3.0");
  // 0.2.9 is already listed as bad, so the check below also shows that 0.3.0 is appended and the
  // earlier entry kept.
  write_state({std::nullopt, false, 0, "0.3.0", {"0.2.9"}});
  restart();  // trial launch; the page never confirms
  std::string err;
  // This start finds launches at 1 without a confirmation, so it drops 0.3.0, records it as bad
  // and returns to the built-in page.
  const auto updates = restart(&err);
  EXPECT_EQ(err, "web update 0.3.0 did not start; rolling back\n");
  EXPECT_EQ(disk_state(), (StateFile{std::nullopt, false, 0, std::nullopt, {"0.2.9", "0.3.0"}}));
  EXPECT_EQ(updates->active_dir()->get(), std::nullopt);
  EXPECT_EQ(updates->status(kAppVersion, false)["fromUpdate"], false);
  EXPECT_FALSE(fs::exists(dir() / "0.3.0"));  // no fallback to an earlier bundle either
}

TEST_F(LifecycleTest, PromotionDropsThePreviousActiveWithoutListingIt) {
  place_bundle("0.3.0");
  place_bundle("0.4.0");
  // The old bundle was confirmed and working, so replacing it removes its folder but leaves the
  // bad list empty, as trial() expects.
  write_state({"0.3.0", true, 0, "0.4.0", {}});
  const auto updates = restart();
  EXPECT_EQ(disk_state(), trial("0.4.0"));
  EXPECT_FALSE(fs::exists(dir() / "0.3.0"));
}

TEST_F(LifecycleTest, ApplySwitchesAtOnceAndCountsAsTheTrial) {
  const testing::MinisignKey key;
  auto updates = restart();
  // Built once, before the install, from the shared active folder. The later lookup through this
  // same object shows that apply() takes effect without building the assets again.
  const BundleAssets assets(updates->active_dir(), empty_builtin_page_);
  const auto body = testing::simple_bundle("fresh");
  InstallRequest request{true, body, "0.3.0", key.sign_b64(body, "0.3.0"), "1"};
  ASSERT_TRUE(updates->install(request, key.public_key_b64()));
  EXPECT_EQ(updates->status(kAppVersion, false)["staged"], "0.3.0");
  EXPECT_EQ(assets.get("index.html"), std::nullopt);  // still the built-in page

  // apply() saves the same state as a trial launch, with launches at 1. The restart below
  // therefore counts as an unconfirmed second start and rolls back, instead of granting another
  // trial.
  ASSERT_TRUE(updates->apply());
  EXPECT_EQ(updates->active_dir()->get(), dir() / "0.3.0");
  EXPECT_EQ(disk_state(), trial("0.3.0"));
  const auto page = assets.get("index.html");
  ASSERT_TRUE(page);
  EXPECT_NE(std::string(page->begin(), page->end()).find("fresh"), std::string::npos);
  const auto status = updates->status(kAppVersion, false);
  EXPECT_EQ(status["webVersion"], "0.3.0");
  EXPECT_EQ(status["staged"], nullptr);

  // The process ends before the reloaded page confirms.
  std::string err;
  updates = restart(&err);
  EXPECT_EQ(err, "web update 0.3.0 did not start; rolling back\n");
  EXPECT_EQ(updates->status(kAppVersion, false)["fromUpdate"], false);
  // The request is unchanged and correctly signed, so the bad list is the reason for the refusal.
  const auto again = updates->install(request, key.public_key_b64());
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "0.3.0 failed to start before");
  updates->reset();  // bad survives a reset
  EXPECT_EQ(updates->install(request, key.public_key_b64()).error(),
            "0.3.0 failed to start before");
}

// Each case starts from a confirmed state, so launch counting cannot explain the drop. Such a
// bundle is removed without a message and stays off the bad list, unlike a failed trial, so its
// version can be offered again.
TEST_F(LifecycleTest, UnhealthyActiveBundlesAreDroppedSilently) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string version;
  };
  // The lambdas are stored here and run inside the loop, after the folder has been wiped.
  const std::vector<Case> cases = {
      {"not newer than the built-in page", [&] { place_bundle("0.2.1"); }, "0.2.1"},
      {"directory deleted by hand", [] {}, "0.3.0"},
      {"no index.html",
       [&] {
         place_bundle("0.3.0");
         fs::remove(dir() / "0.3.0/index.html");
       },
       "0.3.0"},
      {"index.html is a folder",
       [&] {
         // A folder named index.html would pass a plain existence test, so the health check has to
         // require a real file.
         place_bundle("0.3.0");
         fs::remove(dir() / "0.3.0/index.html");
         fs::create_directories(dir() / "0.3.0/index.html");
       },
       "0.3.0"},
      {"no manifest",
       [&] {
         place_bundle("0.3.0");
         fs::remove(dir() / "0.3.0/.corvane-bundle.json");
       },
       "0.3.0"},
      {"manifest names another version", [&] { place_bundle("0.3.0", "0.3.1"); }, "0.3.0"},
      {"manifest for another api", [&] { place_bundle("0.3.0", "", 2); }, "0.3.0"},
      {"version does not parse", [&] { place_bundle("v0.3.0"); }, "v0.3.0"},
  };
  for (const auto& c : cases) {
    // Clears what the previous case left; the bundle and state must then be in place before
    // restart() reads them.
    fs::remove_all(dir());
    c.arrange();
    write_state(confirmed(c.version));
    std::string err;
    const auto updates = restart(&err);
    EXPECT_EQ(disk_state(), StateFile{}) << c.name;  // not added to bad
    EXPECT_EQ(err, "") << c.name;
    EXPECT_EQ(updates->active_dir()->get(), std::nullopt) << c.name;
    EXPECT_FALSE(fs::exists(dir() / c.version)) << c.name;
  }
}

TEST_F(LifecycleTest, ConfirmationWinsOverALaunchCount) {
  place_bundle("0.3.0");
  // Five launches would look like a failed trial if the count were tested first; since confirmed
  // is set, the state is kept exactly as it was.
  write_state({"0.3.0", true, 5, std::nullopt, {}});
  restart();
  EXPECT_EQ(disk_state(), (StateFile{"0.3.0", true, 5, std::nullopt, {}}));
}

TEST_F(LifecycleTest, ConfirmOnTheBuiltInPageWritesNothing) {
  auto updates = restart();
  // Removing the file turns a write into something visible: if confirm() saved anything,
  // state.json would reappear.
  fs::remove(dir() / "state.json");
  updates->confirm();
  EXPECT_FALSE(fs::exists(dir() / "state.json"));
  // Already confirmed: no write either.
  place_bundle("0.3.0");
  write_state(confirmed("0.3.0"));
  updates = restart();
  // Same trick with an active bundle that is already confirmed, where a second confirm() has
  // nothing to change.
  fs::remove(dir() / "state.json");
  updates->confirm();
  EXPECT_FALSE(fs::exists(dir() / "state.json"));
}

TEST_F(LifecycleTest, ApplyWithNothingStagedFails) {
  place_bundle("0.3.0");
  write_state(confirmed("0.3.0"));
  const auto updates = restart();
  const auto r = updates->apply();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "no update is staged");
  // The failed call must leave the active bundle as it was, not fall back to the built-in page.
  EXPECT_EQ(updates->state_snapshot(), confirmed("0.3.0"));
}

TEST_F(LifecycleTest, ResetKeepsBadAndRemovesEveryBundle) {
  place_bundle("0.3.0");
  write_state({"0.3.0", true, 0, std::nullopt, {"0.2.5"}});
  const auto updates = restart();
  // Reset removes bundle folders but leaves plain files it does not know, as the last check shows.
  write_file(dir() / "notes.txt", "kept");
  updates->reset();
  EXPECT_EQ(updates->active_dir()->get(), std::nullopt);
  // The bad list outlives the reset, so 0.2.5 stays recorded while active and confirmed return to
  // their defaults.
  EXPECT_EQ(disk_state(), (StateFile{std::nullopt, false, 0, std::nullopt, {"0.2.5"}}));
  EXPECT_FALSE(fs::exists(dir() / "0.3.0"));
  EXPECT_TRUE(fs::exists(dir() / "notes.txt"));
}

TEST_F(LifecycleTest, CleanupKeepsActiveStagedAndFiles) {
  place_bundle("0.3.0");
  write_state(confirmed("0.3.0"));
  // Neither folder is named in the state, so start-up cleanup removes both, including the nested
  // content of the partial one.
  fs::create_directories(dir() / "0.4.0.partial/x");
  fs::create_directories(dir() / "stray");
  write_file(dir() / "state.json.tmp", "junk");  // consumed by the start-up save
  write_file(dir() / "readme", "kept");
  restart();
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir())) names.push_back(e.path().filename().string());
  // Sorted because the iterator's order is unspecified.
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"0.3.0", "readme", "state.json"}));
}

TEST_F(LifecycleTest, ReadsAStateFileWithExtrasAndWritesItBackComplete) {
  // The unknown key is ignored on reading and gone after the save; the absent active, staged and
  // bad fields take their defaults.
  write_file(dir() / "state.json", R"({"confirmed":false,"launches":0,"future":1})");
  restart();
  EXPECT_EQ(read_file(dir() / "state.json"), serialize_state(StateFile{}));
  write_file(dir() / "state.json", R"({"active":"0.3.0","confirmed":true})");  // invalid
  // The bundle itself is healthy, so falling back to the default state comes from the rejected
  // file, which has no launches field, and not from a missing folder.
  place_bundle("0.3.0");
  const auto updates = restart();
  EXPECT_EQ(updates->state_snapshot(), StateFile{});
}

}  // namespace
}  // namespace corvane::web_update
