#include "web_update/bundle_path.hpp"

#include <array>

namespace corvane::web_update {

namespace {

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The part before the first dot, without the spaces Windows ignores before it.
bool is_device_name(std::string_view part) {
  std::string_view base = part.substr(0, part.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  constexpr std::array<std::string_view, 6> kFixed = {"con", "prn",    "aux",
                                                      "nul", "conin$", "conout$"};
  for (const auto name : kFixed) {
    if (same_letters(base, name)) return true;
  }
  // COM0 to COM9 and LPT0 to LPT9, and the superscript digits ¹ ² ³ Windows takes as well.
  if (base.size() < 4) return false;
  const std::string_view stem = base.substr(0, 3);
  if (!same_letters(stem, "com") && !same_letters(stem, "lpt")) return false;
  const std::string_view digit = base.substr(3);
  if (digit.size() == 1) return digit[0] >= '0' && digit[0] <= '9';
  return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

}  // namespace

bool is_plain_name(std::string_view part) {
  if (part.find_first_of(std::string_view(":\0", 2)) != std::string_view::npos) return false;
  if (part.find_first_not_of(". ") == std::string_view::npos) return false;  // also ""
  return !is_device_name(part);
}

std::filesystem::path path_from_utf8(std::string_view part) {
  return std::filesystem::path(
      std::u8string_view(reinterpret_cast<const char8_t*>(part.data()), part.size()));
}

}  // namespace corvane::web_update
