#include "shell/page_server.hpp"

#include "shell/mime_types.hpp"
#include "web_update/page_lookup.hpp"

namespace corvane::shell {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_html(std::string_view path) {
  return mime_type_for(path).starts_with("text/html");
}

// The request path as the lookup takes it: decoded, without leading or trailing slashes.
std::string lookup_path(std::string_view uri_path) {
  std::string path = percent_decode(uri_path);
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view trimmed_start(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  return s;
}

}  // namespace

std::string with_script_hashes(std::string_view policy, std::string_view hashes) {
  if (hashes.empty()) return std::string(policy);
  constexpr std::string_view kName = "script-src";
  // Directives are separated by ';'; the hashes go at the end of the script-src one. The result
  // is appended piece by piece into one allocation: inserting into a copy of the policy made
  // GCC 12 at -O3 report a false overlap (-Wrestrict) inside std::string.
  for (std::size_t start = 0; start <= policy.size();) {
    std::size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    const std::string_view directive = trimmed_start(policy.substr(start, end - start));
    if (directive.starts_with(kName) &&
        (directive.size() == kName.size() || is_space(directive[kName.size()]))) {
      std::size_t insert_at = end;
      while (insert_at > start && is_space(policy[insert_at - 1])) --insert_at;
      std::string result;
      result.reserve(policy.size() + 1 + hashes.size());
      result.append(policy.substr(0, insert_at));
      result.push_back(' ');
      result.append(hashes);
      result.append(policy.substr(insert_at));
      return result;
    }
    start = end + 1;
  }
  return std::string(policy);
}

std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = hex_value(s[i + 1]);
      const int lo = hex_value(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

PageResponse serve_page(const web_update::AssetSource& source, std::string_view uri_path,
                        const PagePolicy& policy) {
  const std::string path = lookup_path(uri_path);

  // A client-side route such as /jobs/42 has no file: the lookup falls back to index.html.
  if (auto found = web_update::lookup_page(source, path)) {
    PageResponse r;
    r.content_type = std::string(mime_type_for(found->key));
    r.body = std::move(found->bytes);
    r.headers.emplace_back("Cache-Control", "no-store");
    if (is_html(found->key)) {
      const std::string_view hashes =
          policy.script_hashes ? policy.script_hashes(found->key) : std::string_view();
      r.headers.emplace_back("Content-Security-Policy",
                             with_script_hashes(policy.content_security_policy, hashes));
    }
    return r;
  }
  PageResponse missing;
  missing.status = 404;
  missing.content_type = "text/plain; charset=utf-8";
  const std::string_view text = "not found";
  missing.body.assign(text.begin(), text.end());
  return missing;
}

PageAsset read_page_asset(const web_update::AssetSource& source, std::string_view uri_path) {
  const std::string path = lookup_path(uri_path);
  if (!path.empty()) {
    if (auto file = source.file_of(path)) return PageAsset{200, std::move(*file), {}};
    if (auto bytes = source.get(path)) return PageAsset{200, std::nullopt, std::move(*bytes)};
  }
  return PageAsset{404, std::nullopt, {}};
}

}  // namespace corvane::shell
