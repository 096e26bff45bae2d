#include "app_update/pub_date.hpp"

#include <chrono>
#include <cstdio>

namespace corvane::app_update {

namespace {

// Reads exactly `width` digits at `pos`, advancing it.
bool digits(std::string_view s, std::size_t& pos, std::size_t width, int& out) {
  if (pos + width > s.size()) return false;
  int value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  pos += width;
  out = value;
  return true;
}

bool literal(std::string_view s, std::size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

std::expected<std::string, std::string> pub_date_text(std::string_view s) {
  const auto invalid = [&] {
    return std::unexpected("the update manifest's pub_date is not an RFC 3339 date-time: " +
                           std::string(s));
  };
  std::size_t pos = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!digits(s, pos, 4, year) || !literal(s, pos, '-') || !digits(s, pos, 2, month) ||
      !literal(s, pos, '-') || !digits(s, pos, 2, day)) {
    return invalid();
  }
  if (pos >= s.size() || (s[pos] != 'T' && s[pos] != 't' && s[pos] != ' ')) return invalid();
  ++pos;
  if (!digits(s, pos, 2, hour) || !literal(s, pos, ':') || !digits(s, pos, 2, minute) ||
      !literal(s, pos, ':') || !digits(s, pos, 2, second)) {
    return invalid();
  }
  std::string fraction;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') fraction += s[pos++];
    if (fraction.empty()) return invalid();
  }
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (fraction.empty()) fraction.push_back('0');

  char sign = '+';
  int offset_hours = 0, offset_minutes = 0;
  if (pos < s.size() && (s[pos] == 'Z' || s[pos] == 'z')) {
    ++pos;
  } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    sign = s[pos++];
    if (!digits(s, pos, 2, offset_hours) || !literal(s, pos, ':') ||
        !digits(s, pos, 2, offset_minutes) || offset_hours > 23 || offset_minutes > 59) {
      return invalid();
    }
  } else {
    return invalid();
  }
  if (pos != s.size()) return invalid();

  // A leap second (60) is allowed by RFC 3339 and shown as written.
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok() || hour > 23 || minute > 59 || second > 60) return invalid();
  // "-00:00" means an unknown local offset; the time itself is UTC.
  if (offset_hours == 0 && offset_minutes == 0) sign = '+';

  char head[64];
  std::snprintf(head, sizeof head, "%04d-%02d-%02d %d:%02d:%02d.", year, month, day, hour, minute,
                second);
  char offset[16];
  std::snprintf(offset, sizeof offset, " %c%02d:%02d:00", sign, offset_hours, offset_minutes);
  return std::string(head) + fraction + offset;
}

}  // namespace corvane::app_update
