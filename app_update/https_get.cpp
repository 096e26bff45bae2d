#include "app_update/https_get.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace corvane::app_update {

namespace {

// Chunks of up to this size reach the handler; large enough that a big download does not
// flood the page with progress messages, small enough that progress stays smooth.
constexpr long kBufferSize = 256 * 1024;

void init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

struct Transfer {
  CURL* curl = nullptr;
  BodySink* sink = nullptr;
  bool started = false;
  long refused_status = 0;  // a non-2xx status seen on the first body byte
  std::optional<std::string> stopped;
};

bool success(long status) {
  return status >= 200 && status < 300;
}

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  if (!t.started) {
    long status = 0;
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
    if (!success(status)) {
      t.refused_status = status;
      return CURL_WRITEFUNC_ERROR;
    }
    curl_off_t total = -1;
    curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    t.started = true;
    if (t.sink->on_start) {
      t.sink->on_start(total >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(total))
                                  : std::nullopt);
    }
  }
  if (auto ok = t.sink->on_chunk({reinterpret_cast<const std::uint8_t*>(data), length}); !ok) {
    t.stopped = ok.error();
    return CURL_WRITEFUNC_ERROR;
  }
  return length;
}

}  // namespace

std::expected<std::string, std::string> url_scheme(std::string_view url) {
  init_once();
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed) return std::unexpected(std::string("out of memory"));
  const std::string text(url);
  if (const CURLUcode rc = curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0);
      rc != CURLUE_OK) {
    return std::unexpected(std::string(curl_url_strerror(rc)));
  }
  char* scheme = nullptr;
  if (const CURLUcode rc = curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0);
      rc != CURLUE_OK) {
    return std::unexpected(std::string(curl_url_strerror(rc)));
  }
  std::string result(scheme);
  curl_free(scheme);
  return result;
}

struct HttpsClient::Handle {
  std::unique_ptr<CURL, EasyDeleter> curl;
  char error[CURL_ERROR_SIZE] = {};
};

HttpsClient::HttpsClient(HttpsOptions options) : options_(std::move(options)) {}

HttpsClient::~HttpsClient() = default;

std::expected<long, std::string> HttpsClient::get(std::string_view url, BodySink& sink) {
  init_once();
  if (!handle_) {
    auto handle = std::make_unique<Handle>();
    handle->curl.reset(curl_easy_init());
    if (!handle->curl) return std::unexpected(std::string("the HTTPS client could not be created"));
    CURL* c = handle->curl.get();
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, kBufferSize);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, handle->error);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_write);
    if (!options_.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options_.ca_file.c_str());
    handle_ = std::move(handle);
  }
  CURL* c = handle_->curl.get();
  const std::string target(url);
  handle_->error[0] = '\0';
  Transfer transfer;
  transfer.curl = c;
  transfer.sink = &sink;
  curl_easy_setopt(c, CURLOPT_URL, target.c_str());
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);

  const CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (transfer.refused_status != 0) return transfer.refused_status;
  if (transfer.stopped) return std::unexpected(*transfer.stopped);
  if (rc == CURLE_UNSUPPORTED_PROTOCOL) {
    // Only HTTPS requests are started, so this is a redirect elsewhere.
    return std::unexpected(std::string(kRedirectNotHttps));
  }
  if (rc != CURLE_OK) {
    return std::unexpected(std::string(kRequestFailed) +
                           (handle_->error[0] != '\0' ? handle_->error : curl_easy_strerror(rc)));
  }
  return status;
}

}  // namespace corvane::app_update
