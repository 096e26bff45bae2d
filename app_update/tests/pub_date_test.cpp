/*
 * Tests pub_date_text, which turns the manifest's RFC 3339 date into the text form the page gets,
 * or returns an error that quotes the input.
 */
#include "app_update/pub_date.hpp"

#include <gtest/gtest.h>

namespace corvane::app_update {
namespace {

TEST(PubDateText, RewritesRfc3339InThePagesForm) {
  // The hour loses its leading zero, the fraction keeps at least one digit (.000 becomes .0, .250
  // becomes .25), the offset gains seconds, and -00:00 turns into +00:00:00.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"2026-01-05T09:30:00Z", "2026-01-05 9:30:00.0 +00:00:00"},
      {"2026-01-05t00:00:00z", "2026-01-05 0:00:00.0 +00:00:00"},
      // Significant fraction digits only; the offset as the manifest wrote it.
      {"2026-01-05T19:05:07.250+02:00", "2026-01-05 19:05:07.25 +02:00:00"},
      {"2026-12-31T23:59:59.000000001-05:30", "2026-12-31 23:59:59.000000001 -05:30:00"},
      {"2026-01-05T09:30:00.000-00:00", "2026-01-05 9:30:00.0 +00:00:00"},
  };
  for (const auto& [in, out] : cases) {
    const auto text = pub_date_text(in);
    ASSERT_TRUE(text.has_value()) << in << ": " << text.error();
    EXPECT_EQ(*text, out) << in;
  }
}

TEST(PubDateText, RefusesWhatIsNotAnRfc3339DateTime) {
  // In order: no time, no offset, a day February lacks, hour 24, a dot without digits, a one-digit
  // month, trailing text, and empty input.
  for (const std::string_view in :
       {"2026-01-05", "2026-01-05T09:30:00", "2026-02-30T09:30:00Z", "2026-01-05T24:00:00Z",
        "2026-01-05T09:30:00.Z", "2026-1-05T09:30:00Z", "2026-01-05T09:30:00Z trailing", ""}) {
    const auto text = pub_date_text(in);
    ASSERT_FALSE(text.has_value()) << in;
    EXPECT_EQ(text.error(),
              "the update manifest's pub_date is not an RFC 3339 date-time: " + std::string(in));
  }
}

}  // namespace
}  // namespace corvane::app_update
