#include "shell/commands/url_scope.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace corvane::shell {

bool opener_allows_url(std::string_view url) {
  static constexpr std::array<std::string_view, 4> kPrefixes{"http://", "https://",
                                                             "mailto:", "tel:"};
  std::string head(url.substr(0, 8));
  std::ranges::transform(head, head.begin(), [](unsigned char c) { return std::tolower(c); });
  // Control characters and spaces could smuggle a second argument to the system handler.
  if (std::ranges::any_of(url, [](unsigned char c) { return c <= 0x20 || c == 0x7f; })) {
    return false;
  }
  return std::ranges::any_of(
      kPrefixes, [&](std::string_view p) { return head.starts_with(p) && url.size() > p.size(); });
}

}  // namespace corvane::shell
