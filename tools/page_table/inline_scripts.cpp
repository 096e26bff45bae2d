#include "tools/page_table/inline_scripts.hpp"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace corvane::page_table {

namespace {

char lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The position of `needle` (lower case) in `text` from `from`, ignoring case; npos if none.
std::size_t find_ignoring_case(std::string_view text, std::string_view needle, std::size_t from) {
  const auto it =
      std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), needle.begin(),
                  needle.end(), [](char a, char b) { return lower(a) == b; });
  return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

// Whether the attributes of a start tag (the text between its name and its '>') name `src`.
bool has_src(std::string_view attributes) {
  for (std::size_t at = find_ignoring_case(attributes, "src", 0); at != std::string_view::npos;
       at = find_ignoring_case(attributes, "src", at + 1)) {
    const bool starts = at == 0 || is_space(attributes[at - 1]);
    const std::size_t after = at + 3;
    const bool ends = after == attributes.size() || is_space(attributes[after]) ||
                      attributes[after] == '=' || attributes[after] == '/';
    if (starts && ends) return true;
  }
  return false;
}

std::string sha256_source(std::string_view text) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(base64) + "'";
}

}  // namespace

std::vector<std::string> inline_script_hashes(std::string_view html) {
  std::vector<std::string> hashes;
  std::size_t at = 0;
  while ((at = find_ignoring_case(html, "<script", at)) != std::string_view::npos) {
    const std::size_t name_end = at + 7;
    // "<scripts>" is another element.
    if (name_end < html.size() && !is_space(html[name_end]) && html[name_end] != '>') {
      at = name_end;
      continue;
    }
    const std::size_t tag_end = html.find('>', name_end);
    if (tag_end == std::string_view::npos) break;
    const std::size_t text_start = tag_end + 1;
    const std::size_t close = find_ignoring_case(html, "</script", text_start);
    if (close == std::string_view::npos) {
      throw std::runtime_error("an inline script is never closed");
    }
    if (!has_src(html.substr(name_end, tag_end - name_end))) {
      hashes.push_back(sha256_source(html.substr(text_start, close - text_start)));
    }
    at = close + 8;
  }
  return hashes;
}

}  // namespace corvane::page_table
