#include "web_update/semver.hpp"

#include <charconv>
#include <initializer_list>

namespace corvane::web_update {

namespace {

// Joins pieces with one allocation (also sidesteps a false -Wrestrict of GCC 12 on chains of
// std::string operator+ at high optimisation levels).
std::string concat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const auto part : parts) out += part;
  return out;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_ident_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
bool all_digits(std::string_view s) {
  for (char c : s) {
    if (!is_digit(c)) return false;
  }
  return !s.empty();
}

std::expected<std::uint64_t, std::string> parse_number(std::string_view part,
                                                       std::string_view what) {
  if (part.empty()) return std::unexpected(concat({"empty ", what, " version number"}));
  if (!all_digits(part)) {
    return std::unexpected(concat({"unexpected character in ", what, " version number"}));
  }
  if (part.size() > 1 && part.front() == '0') {
    return std::unexpected(concat({"leading zero in ", what, " version number"}));
  }
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (ec != std::errc{} || end != part.data() + part.size()) {
    return std::unexpected(concat({what, " version number is too large"}));
  }
  return value;
}

std::expected<std::vector<std::string>, std::string> parse_identifiers(std::string_view part,
                                                                       bool pre_release) {
  const std::string_view what = pre_release ? "pre-release" : "build metadata";
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = part.find('.', start);
    const std::string_view id =
        part.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (id.empty()) return std::unexpected(concat({"empty identifier in ", what}));
    for (char c : id) {
      if (!is_ident_char(c)) return std::unexpected(concat({"unexpected character in ", what}));
    }
    if (pre_release && id.size() > 1 && id.front() == '0' && all_digits(id)) {
      return std::unexpected(concat({"leading zero in numeric ", what, " identifier"}));
    }
    out.emplace_back(id);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return out;
}

// Identifiers compare as semver orders pre-release parts: numeric ones numerically and
// below alphanumeric ones, alphanumeric ones in ASCII order, a shorter list first when
// all shared identifiers are equal.
std::strong_ordering compare_identifiers(const std::vector<std::string>& a,
                                         const std::vector<std::string>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const bool a_num = all_digits(a[i]);
    const bool b_num = all_digits(b[i]);
    std::strong_ordering c = std::strong_ordering::equal;
    if (a_num && b_num) {
      // Numeric identifiers may exceed 64 bits; without leading zeros length orders first.
      std::string_view x = a[i], y = b[i];
      while (x.size() > 1 && x.front() == '0') x.remove_prefix(1);
      while (y.size() > 1 && y.front() == '0') y.remove_prefix(1);
      c = x.size() <=> y.size();
      if (c == 0) c = x.compare(y) <=> 0;
    } else if (a_num != b_num) {
      c = a_num ? std::strong_ordering::less : std::strong_ordering::greater;
    } else {
      c = a[i].compare(b[i]) <=> 0;
    }
    if (c != 0) return c;
  }
  return a.size() <=> b.size();
}

std::string join(const std::vector<std::string>& ids) {
  std::string out;
  for (const auto& id : ids) {
    if (!out.empty()) out += '.';
    out += id;
  }
  return out;
}

}  // namespace

std::expected<Version, std::string> Version::parse(std::string_view text) {
  if (text.empty()) return std::unexpected("empty string, expected a semver version");
  std::string_view core = text;
  std::string_view pre, build;
  bool has_pre = false, has_build = false;
  if (const auto plus = core.find('+'); plus != std::string_view::npos) {
    build = core.substr(plus + 1);
    core = core.substr(0, plus);
    has_build = true;
  }
  if (const auto dash = core.find('-'); dash != std::string_view::npos) {
    pre = core.substr(dash + 1);
    core = core.substr(0, dash);
    has_pre = true;
  }
  Version v;
  std::uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
  const char* names[] = {"major", "minor", "patch"};
  for (int i = 0; i < 3; ++i) {
    const std::size_t dot = core.find('.');
    const bool last = i == 2;
    if (!last && dot == std::string_view::npos) {
      return std::unexpected(concat({"expected major.minor.patch, found ", text}));
    }
    const std::string_view part = last ? core : core.substr(0, dot);
    auto number = parse_number(part, names[i]);
    if (!number) return std::unexpected(number.error());
    *fields[i] = *number;
    if (!last) core.remove_prefix(dot + 1);
  }
  if (has_pre) {
    auto ids = parse_identifiers(pre, true);
    if (!ids) return std::unexpected(ids.error());
    v.pre = std::move(*ids);
  }
  if (has_build) {
    auto ids = parse_identifiers(build, false);
    if (!ids) return std::unexpected(ids.error());
    v.build = std::move(*ids);
  }
  return v;
}

std::string Version::to_string() const {
  std::string out =
      concat({std::to_string(major), ".", std::to_string(minor), ".", std::to_string(patch)});
  if (!pre.empty()) out += concat({"-", join(pre)});
  if (!build.empty()) out += concat({"+", join(build)});
  return out;
}

std::strong_ordering operator<=>(const Version& a, const Version& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A release sorts after all of its pre-releases.
  if (a.pre.empty() != b.pre.empty()) {
    return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (auto c = compare_identifiers(a.pre, b.pre); c != 0) return c;
  // Final tie-break: no build metadata first, then identifier by identifier.
  if (a.build.empty() != b.build.empty()) {
    return a.build.empty() ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  return compare_identifiers(a.build, b.build);
}

bool is_newer(std::string_view candidate, std::string_view base) {
  const auto a = Version::parse(candidate);
  const auto b = Version::parse(base);
  return a && b && *a > *b;
}

}  // namespace corvane::web_update
