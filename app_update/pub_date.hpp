// The publication time of a release as the page shows it: an RFC 3339 date-time rewritten as
// "2026-01-05 9:30:00.0 +00:00:00" (hour not padded, fraction with its significant digits only
// but at least one, the offset with seconds), keeping the offset the manifest wrote.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace corvane::app_update {

std::expected<std::string, std::string> pub_date_text(std::string_view rfc3339);

}  // namespace corvane::app_update
