// The application updater's HTTPS client on Windows, through the system's WinHTTP: the same
// contract as the libcurl client of the other platforms (app_update/https_get.hpp). TLS and the
// certificate store are the system's; redirects are followed over HTTPS only; no time-out of
// our own; the body is handed over in chunks as it arrives.
#include <windows.h>
// After windows.h:
#include <winhttp.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_update/https_get.hpp"
#include "shell/platform/windows/wide_text.hpp"

namespace corvane::app_update {

namespace {

using shell::platform::narrow;
using shell::platform::widen;

// Chunks of up to this size reach the handler, as on the other platforms.
constexpr DWORD kBufferSize = 256 * 1024;
constexpr DWORD kMaxRedirects = 10;

struct InternetHandle {
  HINTERNET h = nullptr;
  InternetHandle() = default;
  explicit InternetHandle(HINTERNET handle) : h(handle) {}
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  InternetHandle(InternetHandle&& other) noexcept : h(std::exchange(other.h, nullptr)) {}
  InternetHandle& operator=(InternetHandle&& other) noexcept {
    std::swap(h, other.h);
    return *this;
  }
  ~InternetHandle() {
    if (h != nullptr) WinHttpCloseHandle(h);
  }
  explicit operator bool() const { return h != nullptr; }
};

// WinHTTP's own error texts live in winhttp.dll, the others in the system's table.
std::string winhttp_error_text(DWORD code) {
  if (code >= WINHTTP_ERROR_BASE && code <= WINHTTP_ERROR_LAST) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   GetModuleHandleW(L"winhttp.dll"), code, 0,
                                   reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = n > 0 && buffer != nullptr ? narrow(std::wstring_view(buffer, n)) : "";
    LocalFree(buffer);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    if (!text.empty()) return text;
  }
  return shell::platform::system_error_text(code);
}

std::unexpected<std::string> request_failed(std::string_view why) {
  std::string text(kRequestFailed);
  text.append(why);
  return std::unexpected(std::move(text));
}

std::unexpected<std::string> request_failed(DWORD code) {
  return request_failed(winhttp_error_text(code));
}

// The scheme of an absolute URL: a letter, then letters, digits, '+', '-' or '.', then ':'.
std::expected<std::string, std::string> scheme_of(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 ||
      !std::isalpha(static_cast<unsigned char>(url[0]))) {
    return std::unexpected(std::string("the URL has no scheme"));
  }
  std::string scheme;
  for (const char c : url.substr(0, colon)) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') {
      return std::unexpected(std::string("the URL's scheme is malformed"));
    }
    scheme.push_back(static_cast<char>(std::tolower(u)));
  }
  return scheme;
}

struct UrlParts {
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring path_and_query;
};

std::expected<UrlParts, std::string> crack(std::string_view url) {
  const std::wstring wide = widen(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) {
    return std::unexpected(winhttp_error_text(GetLastError()));
  }
  if (parts.dwHostNameLength == 0) return std::unexpected(std::string("the URL has no host"));
  UrlParts out;
  out.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  out.port = parts.nPort;
  out.path_and_query.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  out.path_and_query.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  // The fragment stays with the client.
  if (const auto hash = out.path_and_query.find(L'#'); hash != std::wstring::npos) {
    out.path_and_query.resize(hash);
  }
  if (out.path_and_query.empty()) out.path_and_query = L"/";
  return out;
}

std::optional<std::wstring> header_text(HINTERNET request, DWORD query) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  text.resize(size / sizeof(wchar_t));
  return text;
}

bool success(long status) {
  return status >= 200 && status < 300;
}

}  // namespace

std::expected<std::string, std::string> url_scheme(std::string_view url) {
  auto scheme = scheme_of(url);
  if (!scheme) return scheme;
  // WinHTTP reads http and https URLs only; those must also have a host to be usable.
  if (*scheme == "http" || *scheme == "https") {
    if (auto parts = crack(url); !parts) return std::unexpected(parts.error());
  }
  return scheme;
}

struct HttpsClient::Handle {
  InternetHandle session;
  // The connection of the latest host: WinHTTP keeps its sockets alive between requests.
  std::wstring host;
  INTERNET_PORT port = 0;
  InternetHandle connection;
};

HttpsClient::HttpsClient(HttpsOptions options) : options_(std::move(options)) {}

HttpsClient::~HttpsClient() = default;

std::expected<long, std::string> HttpsClient::get(std::string_view url, BodySink& sink) {
  if (!options_.ca_file.empty()) {
    return std::unexpected(std::string("a CA file of its own is not supported on Windows"));
  }
  auto scheme = url_scheme(url);
  if (!scheme) return request_failed(scheme.error());
  if (*scheme != "https") {
    return request_failed("unsupported scheme " + *scheme);
  }
  auto parts = crack(url);
  if (!parts) return request_failed(parts.error());

  if (!handle_) {
    auto handle = std::make_unique<Handle>();
    handle->session =
        InternetHandle(WinHttpOpen(L"VELK Corvane", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                   WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!handle->session) return request_failed(GetLastError());
    // Zero is "no limit": a slow link may take as long as it needs, as on the other platforms.
    WinHttpSetTimeouts(handle->session.h, 0, 0, 0, 0);
    DWORD redirects = kMaxRedirects;
    WinHttpSetOption(handle->session.h, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects,
                     sizeof redirects);
    // Redirects from HTTPS to plain HTTP are not followed; such a response is judged below.
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
    WinHttpSetOption(handle->session.h, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
    handle_ = std::move(handle);
  }
  if (!handle_->connection || handle_->host != parts->host || handle_->port != parts->port) {
    handle_->connection =
        InternetHandle(WinHttpConnect(handle_->session.h, parts->host.c_str(), parts->port, 0));
    if (!handle_->connection) return request_failed(GetLastError());
    handle_->host = parts->host;
    handle_->port = parts->port;
  }

  InternetHandle request(
      WinHttpOpenRequest(handle_->connection.h, L"GET", parts->path_and_query.c_str(), nullptr,
                         WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
  if (!request) return request_failed(GetLastError());
  if (!WinHttpSendRequest(request.h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0,
                          0, 0) ||
      !WinHttpReceiveResponse(request.h, nullptr)) {
    return request_failed(GetLastError());
  }

  DWORD status = 0;
  DWORD size = sizeof status;
  if (!WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    return request_failed(GetLastError());
  }
  if (!success(static_cast<long>(status))) {
    // A redirect WinHTTP did not follow because it leaves HTTPS.
    if (status >= 300 && status < 400) {
      if (const auto location = header_text(request.h, WINHTTP_QUERY_LOCATION)) {
        const auto target = scheme_of(narrow(*location));
        if (target && *target != "https") {
          return std::unexpected(std::string(kRedirectNotHttps));
        }
      }
    }
    return static_cast<long>(status);
  }

  std::optional<std::uint64_t> total;
  if (const auto length = header_text(request.h, WINHTTP_QUERY_CONTENT_LENGTH)) {
    try {
      total = std::stoull(narrow(*length));
    } catch (const std::exception&) {
      total.reset();
    }
  }
  std::vector<std::uint8_t> buffer(kBufferSize);
  bool started = false;
  while (true) {
    DWORD read = 0;
    if (!WinHttpReadData(request.h, buffer.data(), kBufferSize, &read)) {
      return request_failed(GetLastError());
    }
    if (read == 0) break;
    if (!started) {
      started = true;
      if (sink.on_start) sink.on_start(total);
    }
    if (auto ok = sink.on_chunk({buffer.data(), read}); !ok) return std::unexpected(ok.error());
  }
  return static_cast<long>(status);
}

}  // namespace corvane::app_update
