#pragma once

#include <string_view>

namespace corvane::shell {

// The opener's scope: "http://*", "https://*", "mailto:*" and "tel:*" (scheme case-insensitive).
bool opener_allows_url(std::string_view url);

}  // namespace corvane::shell
