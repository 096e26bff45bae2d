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

}  // namespace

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
                        std::string_view content_security_policy) {
  const std::string path = lookup_path(uri_path);

  // A client-side route such as /jobs/42 has no file: the lookup falls back to index.html.
  if (auto found = web_update::lookup_page(source, path)) {
    PageResponse r;
    r.content_type = std::string(mime_type_for(found->key));
    r.body = std::move(found->bytes);
    r.headers.emplace_back("Cache-Control", "no-store");
    if (is_html(found->key)) {
      r.headers.emplace_back("Content-Security-Policy", std::string(content_security_policy));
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
