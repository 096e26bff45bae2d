// GET over HTTPS (libcurl in https_get.cpp; on Windows the system's WinHTTP, in
// shell/platform/windows/): HTTPS only (also for redirects, which are followed), the system's
// CA store unless a build of the tests names its own CA, no time-out of our own, and the body
// streamed to the caller chunk by chunk.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvane::app_update {

// The words both transports fail with, so a user reads the same text on every platform.
inline constexpr std::string_view kRequestFailed = "the update request failed: ";
inline constexpr std::string_view kRedirectNotHttps =
    "the update server redirected to an address that is not HTTPS";

// Why `url` is not an absolute URL (the parser's reason), or its scheme in lower case.
std::expected<std::string, std::string> url_scheme(std::string_view url);

struct HttpsOptions {
  // A CA bundle trusted instead of the system store; empty in the program, set by tests only.
  std::string ca_file;
};

// What a successful body chunk handler returns, or the text of why the transfer must stop.
using ChunkResult = std::expected<void, std::string>;

struct BodySink {
  // The first chunk of a successful (2xx) response is about to arrive: `total` is the length
  // the server announced, if any.
  std::function<void(std::optional<std::uint64_t> total)> on_start;
  std::function<ChunkResult(std::span<const std::uint8_t> chunk)> on_chunk;
};

// The requests of one command call. They share one connection while the server keeps it open,
// and the CA store is loaded once: the manifest and the installer come from the same server as
// a rule, so the installer needs no second connection and TLS handshake. Used by one thread at
// a time; dropped with the call, so nothing is kept between calls.
class HttpsClient {
 public:
  explicit HttpsClient(HttpsOptions options);
  ~HttpsClient();
  HttpsClient(const HttpsClient&) = delete;
  HttpsClient& operator=(const HttpsClient&) = delete;

  // The final HTTP status after redirects. A body is handed to `sink` only for a 2xx status;
  // any other status ends the transfer at once and is returned for the caller to judge.
  // Failure: the transport's text, or the text a chunk handler stopped with.
  std::expected<long, std::string> get(std::string_view url, BodySink& sink);

 private:
  struct Handle;
  HttpsOptions options_;
  std::unique_ptr<Handle> handle_;  // made by the first request
};

}  // namespace corvane::app_update
