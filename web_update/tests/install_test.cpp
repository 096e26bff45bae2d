/*
 * Exercises WebUpdates::install against a real updates folder with really signed bundles. Each
 * test starts an updater on its own temporary folder, builds a request that would be accepted,
 * changes it where needed, and then compares the returned value or error with the folders on disk
 * and the state snapshot. One signing key serves the whole suite, whereas the folder is new for
 * each test. State files or leftovers that start-up should see have to be written before start()
 * is called.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "web_update/web_updates.hpp"

namespace corvane::web_update {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::read_file;
using testing::write_file;

class InstallTest : public ::testing::Test {
 protected:
  // Making a key launches minisign, so it happens once per suite rather than once per test.
  static void SetUpTestSuite() { key_ = new testing::MinisignKey(); }
  static void TearDownTestSuite() { delete key_; }

  // Signs the body for exactly this version, so the result passes the signature checks until a
  // test alters it. Changing version or body afterwards without signing again leaves the signature
  // describing the old values.
  InstallRequest request(const std::string& version, const Bytes& body) const {
    InstallRequest r;
    r.raw_body = true;
    r.body = body;
    r.version = version;
    r.signature = key_->sign_b64(body, version);
    r.native_api = "1";
    return r;
  }
  std::shared_ptr<WebUpdates> start() const { return WebUpdates::init(dir_.path(), false); }
  // Names in the updates directory other than the state files.
  std::vector<std::string> bundle_dirs() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_.path())) {
      // Plain files such as state.json are skipped, so an empty result means no bundle or partial
      // folder is left.
      if (e.is_directory()) out.push_back(e.path().filename().string());
    }
    // Directory iteration has no defined order; sorting makes the lists comparable.
    std::ranges::sort(out);
    return out;
  }

  static testing::MinisignKey* key_;
  testing::TempDir dir_;
  const Bytes bundle_ = testing::simple_bundle("v-next");
};
testing::MinisignKey* InstallTest::key_ = nullptr;

// Each case spoils a good 0.4.0 request and names the error expected first. Where a case breaks
// two things at once, the message shows which check comes earlier.
TEST_F(InstallTest, ChecksRunInOrderAndLeaveNoTrace) {
  // Written before start() so the updater loads 0.3.0 as a version that failed before. 0.3.0 is
  // newer than the built-in 0.2.1, so the newer-than check alone would let it through.
  write_file(dir_.path() / "state.json", R"({"confirmed":false,"launches":0,"bad":["0.3.0"]})");
  const auto updates = start();
  const std::string key = key_->public_key_b64();
  const Bytes no_index = testing::make_zip({{"site/index.html", "x"}});
  // This archive has a valid index.html, so the path of its second entry is what must cause the
  // refusal.
  const Bytes unsafe = testing::make_zip({{"index.html", "x"}, {"../escape.js", "x"}});

  struct Case {
    const char* name;
    std::function<void(InstallRequest&)> change;
    std::string error;
    std::string key;
  };
  // The "api beyond 32 bits" value 4294967297 is 2^32 + 1, which would wrap round to the accepted
  // 1 if it were cut to 32 bits.
  const std::vector<Case> cases = {
      {"nothing sent", [](InstallRequest& r) { r = InstallRequest{}; }, "missing x-version", key},
      {"version not visible ASCII", [](InstallRequest& r) { r.version = "0.4.0\n"; },
       "missing x-version", key},
      {"no signature, no api",
       [](InstallRequest& r) {
         // With both fields gone the signature message is expected, which places that check ahead
         // of the one for the api.
         r.signature.reset();
         r.native_api.reset();
       },
       "missing x-signature", key},
      {"signature with a high byte", [](InstallRequest& r) { r.signature = "\xc3\xa9"; },
       "missing x-signature", key},
      {"no api", [](InstallRequest& r) { r.native_api.reset(); }, "missing x-native-api", key},
      {"api 2", [](InstallRequest& r) { r.native_api = "2"; },
       "this update needs a newer app version", key},
      {"api 0", [](InstallRequest& r) { r.native_api = "0"; },
       "this update needs a newer app version", key},
      {"api 01x", [](InstallRequest& r) { r.native_api = "01x"; },
       "this update needs a newer app version", key},
      {"api empty", [](InstallRequest& r) { r.native_api = ""; },
       "this update needs a newer app version", key},
      {"api with space", [](InstallRequest& r) { r.native_api = " 1"; },
       "this update needs a newer app version", key},
      {"api beyond 32 bits", [](InstallRequest& r) { r.native_api = "4294967297"; },
       "this update needs a newer app version", key},
      {"api check before version parse",
       [](InstallRequest& r) {
         // "bad" is no valid version either, yet the api message must win: an app too old for an
         // update should say so before judging its version text.
         r.native_api = "2";
         r.version = "bad";
       },
       "this update needs a newer app version", key},
      {"leading v", [](InstallRequest& r) { r.version = "v0.4.0"; },
       "invalid version v0.4.0: ", key},
      {"same as built-in", [](InstallRequest& r) { r.version = "0.2.1"; },
       "0.2.1 is not newer than 0.2.1", key},
      {"older", [](InstallRequest& r) { r.version = "0.1.9"; }, "0.1.9 is not newer than 0.2.1",
       key},
      {"bad, even as JSON",
       [](InstallRequest& r) {
         // The body form is wrong too, but the record of the failed start is reported first.
         r.version = "0.3.0";
         r.raw_body = false;
       },
       "0.3.0 failed to start before", key},
      {"JSON body after the version checks",
       [](InstallRequest& r) {
         // The garbage signature would fail verification, so getting the raw-bytes message proves
         // the body form is checked before the signature.
         r.raw_body = false;
         r.signature = "garbage";
       },
       "expected the bundle as raw bytes", key},
      {"no key configured", [](InstallRequest&) {}, "no updater public key configured", ""},
      {"signature for other bytes",
       [&](InstallRequest& r) { r.signature = key_->sign_b64(no_index, "0.4.0"); },
       "the bundle's signature is invalid", key},
      {"signed for another version",
       [&](InstallRequest& r) { r.signature = key_->sign_b64(bundle_, "0.5.0"); },
       "the bundle was signed for 0.5.0, not 0.4.0", key},
      {"no index.html", [&](InstallRequest& r) { r = request("0.4.0", no_index); },
       "the bundle has no index.html", key},
      {"unsafe entry", [&](InstallRequest& r) { r = request("0.4.0", unsafe); },
       "unsafe path in bundle: ../escape.js", key},
  };
  const InstallRequest good = request("0.4.0", bundle_);
  for (const auto& c : cases) {
    // A fresh copy per case keeps one case's change from leaking into the next.
    InstallRequest r = good;
    c.change(r);
    const auto result = updates->install(r, c.key);
    // ASSERT rather than EXPECT, because error() may be read only when the install failed.
    ASSERT_FALSE(result) << c.name;
    // A prefix match, since "invalid version v0.4.0: " is followed by the parser's own detail.
    EXPECT_TRUE(result.error().starts_with(c.error)) << c.name << ": " << result.error();
    EXPECT_TRUE(bundle_dirs().empty()) << c.name;
    EXPECT_EQ(updates->state_snapshot().staged, std::nullopt) << c.name;
  }
  // From a bundle folder directly below the updates folder, "../escape.js" would land here, and
  // bundle_dirs() would miss it because it is a plain file.
  EXPECT_FALSE(fs::exists(dir_.path() / "escape.js"));
}

TEST_F(InstallTest, StagesTheBundleWithItsManifest) {
  const auto updates = start();
  // A manifest shipped inside the archive is replaced.
  const Bytes body = testing::make_zip(
      {{"index.html", "<p>new</p>"}, {".corvane-bundle.json", R"({"version":"9.9.9"})"}});
  InstallRequest r = request("0.4.0", body);
  // An explicit plus sign is accepted as 1, and the manifest checked below holds the plain number.
  r.native_api = "+1";
  const auto result = updates->install(r, key_->public_key_b64());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, "0.4.0");
  EXPECT_EQ(read_file(dir_.path() / "0.4.0/.corvane-bundle.json"),
            R"({"version":"0.4.0","native_api":1})");
  EXPECT_EQ(read_file(dir_.path() / "0.4.0/index.html"), "<p>new</p>");
  const StateFile s = updates->state_snapshot();
  EXPECT_EQ(s.staged, "0.4.0");
  EXPECT_EQ(s.active, std::nullopt);  // the running page is untouched
  EXPECT_EQ(updates->active_dir()->get(), std::nullopt);
  // Memory and disk must agree, otherwise a restart would lose the staged bundle.
  EXPECT_EQ(parse_state(read_file(dir_.path() / "state.json")), s);
}

TEST_F(InstallTest, RestagingReplacesTheEarlierStagedBundle) {
  const auto updates = start();
  const std::string key = key_->public_key_b64();
  ASSERT_TRUE(updates->install(request("0.4.0", bundle_), key));
  // The staged version plays no part in the newer-than test: it can be installed again.
  ASSERT_TRUE(updates->install(request("0.4.0", testing::simple_bundle("again")), key));
  // Both installs use version 0.4.0, so the second marker in the page proves the content was
  // replaced, not just kept.
  EXPECT_NE(read_file(dir_.path() / "0.4.0/index.html").find("again"), std::string::npos);
  ASSERT_TRUE(updates->install(request("0.5.0-beta.1", bundle_), key));
  EXPECT_EQ(updates->state_snapshot().staged, "0.5.0-beta.1");
  // The 0.4.0 folder must be gone: a new staged version takes the place of the old one.
  EXPECT_EQ(bundle_dirs(), std::vector<std::string>{"0.5.0-beta.1"});
}

TEST_F(InstallTest, RefusesTheActiveVersionAndOlder) {
  const auto updates = start();
  const std::string key = key_->public_key_b64();
  ASSERT_TRUE(updates->install(request("0.4.0", bundle_), key));
  // apply() makes 0.4.0 active, which moves the baseline for newer-than from the built-in 0.2.1 to
  // 0.4.0.
  ASSERT_TRUE(updates->apply());
  const auto same = updates->install(request("0.4.0", bundle_), key);
  ASSERT_FALSE(same);
  EXPECT_EQ(same.error(), "0.4.0 is not newer than 0.4.0");
  // A pre-release sorts below its release in semantic versioning, so 0.4.0-rc.1 counts as older
  // than 0.4.0.
  const auto pre = updates->install(request("0.4.0-rc.1", bundle_), key);
  ASSERT_FALSE(pre);
  EXPECT_EQ(pre.error(), "0.4.0-rc.1 is not newer than 0.4.0");
}

TEST_F(InstallTest, ReplacesALeftoverStagingDirectory) {
  write_file(dir_.path() / "0.4.0.partial/stale.txt", "old");
  const auto updates = start();  // start-up cleanup removes it already
  EXPECT_TRUE(bundle_dirs().empty());
  // Put back after start-up so that install itself has to clear the folder; a stale file left in
  // it would otherwise travel into the finished 0.4.0 folder.
  write_file(dir_.path() / "0.4.0.partial/stale.txt", "old");
  ASSERT_TRUE(updates->install(request("0.4.0", bundle_), key_->public_key_b64()));
  EXPECT_FALSE(fs::exists(dir_.path() / "0.4.0/stale.txt"));
  EXPECT_EQ(bundle_dirs(), std::vector<std::string>{"0.4.0"});
}

}  // namespace
}  // namespace corvane::web_update
