#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "web_update/state_file.hpp"

namespace corvane::web_update {
namespace {

struct ReadCase {
  const char* name;
  const char* text;
  std::optional<StateFile> expected;
};

StateFile state(std::optional<std::string> active, bool confirmed, std::uint32_t launches,
                std::optional<std::string> staged, std::vector<std::string> bad = {}) {
  return StateFile{std::move(active), confirmed, launches, std::move(staged), std::move(bad)};
}

TEST(StateFileRead, FollowsTheReadingRules) {
  const ReadCase cases[] = {
      {"complete",
       R"({"active":"0.3.0","confirmed":true,"launches":0,"staged":"0.4.0","bad":["0.2.9"]})",
       state("0.3.0", true, 0, "0.4.0", {"0.2.9"})},
      {"nulls and no bad", R"({"active":null,"confirmed":false,"launches":1,"staged":null})",
       state(std::nullopt, false, 1, std::nullopt)},
      {"only required keys", R"({"confirmed":false,"launches":0})",
       state(std::nullopt, false, 0, std::nullopt)},
      {"unknown key ignored", R"({"confirmed":false,"launches":0,"extra":{"a":[1,2]}})",
       state(std::nullopt, false, 0, std::nullopt)},
      {"surrounding white space", " \n\t{\"confirmed\":true,\"launches\":4294967295}\r\n ",
       state(std::nullopt, true, 4294967295u, std::nullopt)},
      {"missing launches", R"({"active":"0.3.0","confirmed":false})", std::nullopt},
      {"missing confirmed", R"({"launches":0})", std::nullopt},
      {"duplicate key", R"({"confirmed":false,"launches":0,"launches":1})", std::nullopt},
      {"duplicate ignored key", R"({"confirmed":false,"launches":0,"x":1,"x":2})", std::nullopt},
      {"negative launches", R"({"confirmed":false,"launches":-1})", std::nullopt},
      {"fractional launches", R"({"confirmed":false,"launches":1.5})", std::nullopt},
      {"launches above u32", R"({"confirmed":false,"launches":4294967296})", std::nullopt},
      {"launches as string", R"({"confirmed":false,"launches":"1"})", std::nullopt},
      {"confirmed as number", R"({"confirmed":0,"launches":0})", std::nullopt},
      {"active as number", R"({"active":3,"confirmed":false,"launches":0})", std::nullopt},
      {"bad with a number", R"({"confirmed":false,"launches":0,"bad":["0.3.0",1]})", std::nullopt},
      {"bad as string", R"({"confirmed":false,"launches":0,"bad":"0.3.0"})", std::nullopt},
      {"trailing text", R"({"confirmed":false,"launches":0} x)", std::nullopt},
      {"two objects", R"({"confirmed":false,"launches":0}{})", std::nullopt},
      {"not an object", R"([1,2])", std::nullopt},
      {"empty", "", std::nullopt},
      {"truncated", R"({"confirmed":false,"launc)", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_state(c.text), c.expected) << c.name;
  }
}

TEST(StateFileRead, UnreadableOrInvalidFileGivesTheDefaultState) {
  testing::TempDir dir;
  EXPECT_EQ(read_state_file(dir.path() / "state.json"), StateFile{});  // absent
  testing::write_file(dir.path() / "state.json", R"({"active":"0.3.0","confirmed":true})");
  EXPECT_EQ(read_state_file(dir.path() / "state.json"), StateFile{});
  std::filesystem::create_directories(dir.path() / "dir.json");
  EXPECT_EQ(read_state_file(dir.path() / "dir.json"), StateFile{});  // a directory
}

TEST(StateFileWrite, MatchesTheStoredFormatByteForByte) {
  EXPECT_EQ(serialize_state(StateFile{}),
            "{\n"
            "  \"active\": null,\n"
            "  \"confirmed\": false,\n"
            "  \"launches\": 0,\n"
            "  \"staged\": null,\n"
            "  \"bad\": []\n"
            "}");
  EXPECT_EQ(serialize_state(state("0.3.0", true, 1, "0.4.0-beta.1", {"0.2.5", "0.2.6"})),
            "{\n"
            "  \"active\": \"0.3.0\",\n"
            "  \"confirmed\": true,\n"
            "  \"launches\": 1,\n"
            "  \"staged\": \"0.4.0-beta.1\",\n"
            "  \"bad\": [\n"
            "    \"0.2.5\",\n"
            "    \"0.2.6\"\n"
            "  ]\n"
            "}");
}

TEST(StateFileWrite, RoundTripsAndEscapes) {
  const StateFile s = state("a\"b\\c", false, 7, std::nullopt, {"x\ty"});
  EXPECT_EQ(parse_state(serialize_state(s)), s);
}

TEST(BundleMetaFormat, IsCompactVersionFirst) {
  EXPECT_EQ(serialize_bundle_meta({"0.3.0", 1}), R"({"version":"0.3.0","native_api":1})");
  EXPECT_EQ(parse_bundle_meta(R"({"native_api":1,"version":"0.3.0","x":true})"),
            (BundleMeta{"0.3.0", 1}));
  for (const char* bad :
       {R"({"version":"0.3.0"})", R"({"native_api":1})", R"({"version":3,"native_api":1})",
        R"({"version":"0.3.0","native_api":-1})", "not json", ""}) {
    EXPECT_EQ(parse_bundle_meta(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace corvane::web_update
