/*
 * Lets a test describe a web request as JSON and get the host's answer back as JSON, with COM
 * objects in between. make_request_args builds the request and wraps it in RequestArgs, through
 * which handlers read the request, put a response and take deferrals. The answer goes to a
 * callback once handlers_returned has been called and no deferral is open, whichever comes last.
 * describe_response reads a response back through its COM interface, and bodies travel in the JSON
 * as hex.
 */
#include "shell/platform/windows/tests/webview2_double/web_resources.hpp"

#include <shlwapi.h>

#include "shell/platform/windows/wide_text.hpp"

namespace corvane::webview2_double {

using shell::platform::narrow;
using shell::platform::widen;

std::string to_hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

// The input must already be hex, in either case, since other characters are not rejected. An odd
// last digit is dropped: "3Fa" gives the single byte 63.
std::vector<std::uint8_t> from_hex(std::string_view hex) {
  // Digits sort below letters in ASCII, and setting bit 0x20 folds upper case to lower, so 'F'
  // becomes 'f' and gives 15.
  const auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(value(hex[i]) * 16 + value(hex[i + 1])));
  }
  return out;
}

namespace {

class HeaderIterator final
    : public ComObject<ICoreWebView2HttpHeadersCollectionIterator,
                       NotImplemented_ICoreWebView2HttpHeadersCollectionIterator> {
 public:
  explicit HeaderIterator(HeaderList headers) : headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) override {
    if (at_ >= headers_.size()) return HRESULT_FROM_WIN32(ERROR_INVALID_INDEX);
    copy_out(headers_[at_].first, name);
    return copy_out(headers_[at_].second, value);
  }
  HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* has) override {
    *has = at_ < headers_.size();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has) override {
    if (at_ < headers_.size()) ++at_;
    *has = at_ < headers_.size();
    return S_OK;
  }

 private:
  HeaderList headers_;
  // Starts on the first header, so a caller reads before it moves. It stops at size(), which means
  // past the end.
  std::size_t at_ = 0;
};

// The request's and the response's headers: the same collection behind two interfaces.
template <typename Interface, typename Stub>
class Headers final : public ComObject<Interface, Stub> {
 public:
  explicit Headers(HeaderList headers) : headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** it) override {
    *it = new HeaderIterator(headers_);
    return S_OK;
  }

 private:
  HeaderList headers_;
};
using RequestHeaders =
    Headers<ICoreWebView2HttpRequestHeaders, NotImplemented_ICoreWebView2HttpRequestHeaders>;
using ResponseHeaders =
    Headers<ICoreWebView2HttpResponseHeaders, NotImplemented_ICoreWebView2HttpResponseHeaders>;

// "Name: value\r\n..." as the host hands headers to CreateWebResourceResponse.
HeaderList parse_header_text(std::wstring_view text) {
  // "A: 1\r\nB:2" yields (A, 1) and (B, 2); order and repeated names are kept.
  HeaderList out;
  while (!text.empty()) {
    const auto end = text.find(L"\r\n");
    const std::wstring_view line = text.substr(0, end);
    // Splits at the first colon, so "Host: a:80" keeps "a:80" as its value. A line without a colon
    // is skipped.
    if (const auto colon = line.find(L':'); colon != std::wstring_view::npos) {
      std::wstring_view value = line.substr(colon + 1);
      while (!value.empty() && value.front() == L' ') value.remove_prefix(1);
      out.emplace_back(std::wstring(line.substr(0, colon)), std::wstring(value));
    }
    // The last line may lack a line break. Going on would wrap npos + 2 round to 1 and drop just
    // one character.
    if (end == std::wstring_view::npos) break;
    text.remove_prefix(end + 2);
  }
  return out;
}

class Response final : public ComObject<ICoreWebView2WebResourceResponse,
                                        NotImplemented_ICoreWebView2WebResourceResponse> {
 public:
  Response(IStream* content, int status, std::wstring reason, HeaderList headers)
      : content_(ComPtr<IStream>::adopt(content)),
        status_(status),
        reason_(std::move(reason)),
        headers_(std::move(headers)) {
    // adopt takes the pointer without counting it, and the caller keeps its own reference, so the
    // stored one is added here.
    if (content != nullptr) content->AddRef();
  }
  // Hands out the same stream on each call, so the read position is shared: a second reader goes
  // on where the first stopped.
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
    *content = content_.get();
    if (*content != nullptr) (*content)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** headers) override {
    *headers = new ResponseHeaders(headers_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* status) override {
    *status = status_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reason) override {
    return copy_out(reason_, reason);
  }

 private:
  ComPtr<IStream> content_;
  int status_;
  std::wstring reason_;
  HeaderList headers_;
};

class Request final : public ComObject<ICoreWebView2WebResourceRequest,
                                       NotImplemented_ICoreWebView2WebResourceRequest> {
 public:
  Request(std::wstring uri, std::wstring method, HeaderList headers, ComPtr<IStream> content)
      : uri_(std::move(uri)),
        method_(std::move(method)),
        headers_(std::move(headers)),
        content_(std::move(content)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return copy_out(uri_, uri); }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override {
    return copy_out(method_, method);
  }
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
    *content = content_.get();
    if (*content != nullptr) (*content)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override {
    *headers = new RequestHeaders(headers_);
    return S_OK;
  }

 private:
  std::wstring uri_;
  std::wstring method_;
  HeaderList headers_;
  ComPtr<IStream> content_;
};

class Deferral final
    : public ComObject<ICoreWebView2Deferral, NotImplemented_ICoreWebView2Deferral> {
 public:
  explicit Deferral(std::function<void()> completed) : completed_(std::move(completed)) {}
  HRESULT STDMETHODCALLTYPE Complete() override {
    if (!completed_) return E_UNEXPECTED;  // completed twice
    // Moved out and cleared before the call, so a second Complete, even from inside the callback,
    // gets E_UNEXPECTED. A moved-from std::function has unspecified content, hence the explicit
    // nullptr.
    auto completed = std::move(completed_);
    completed_ = nullptr;
    completed();
    return S_OK;
  }

 private:
  std::function<void()> completed_;
};

}  // namespace

ComPtr<ICoreWebView2WebResourceResponse> make_response(IStream* content, int status, LPCWSTR reason,
                                                       LPCWSTR headers) {
  return ComPtr<ICoreWebView2WebResourceResponse>::adopt(
      new Response(content, status, reason != nullptr ? reason : L"",
                   parse_header_text(headers != nullptr ? headers : L"")));
}

RequestArgs::RequestArgs(ComPtr<ICoreWebView2WebResourceRequest> request,
                         std::function<void(ComPtr<ICoreWebView2WebResourceResponse>)> answered)
    : request_(std::move(request)), answered_(std::move(answered)) {}

HRESULT RequestArgs::get_Request(ICoreWebView2WebResourceRequest** request) {
  *request = request_.get();
  request_->AddRef();
  return S_OK;
}

HRESULT RequestArgs::get_Response(ICoreWebView2WebResourceResponse** response) {
  *response = response_.get();
  if (*response != nullptr) (*response)->AddRef();
  return S_OK;
}

// The last response put before the answer goes out is the one delivered; null withdraws an earlier
// one.
HRESULT RequestArgs::put_Response(ICoreWebView2WebResourceResponse* response) {
  response_ = ComPtr<ICoreWebView2WebResourceResponse>::adopt(response);
  if (response != nullptr) response->AddRef();
  return S_OK;
}

HRESULT RequestArgs::GetDeferral(ICoreWebView2Deferral** deferral) {
  ++open_deferrals_;
  AddRef();  // the arguments live until the deferral completes
  *deferral = new Deferral([this] {
    // Counted down before the check: with the handlers returned and two deferrals open, the first
    // Complete leaves 1 and stays silent, the second reaches 0 and answers.
    --open_deferrals_;
    // While handlers are still running, a later one may yet put a response, so handlers_returned
    // answers instead.
    if (returned_ && open_deferrals_ == 0) answer_once();
    // Must come last, since it may drop the final reference and destroy the object used above.
    Release();
  });
  return S_OK;
}

HRESULT RequestArgs::get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) {
  *context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH;
  return S_OK;
}

void RequestArgs::handlers_returned() {
  returned_ = true;
  if (open_deferrals_ == 0) answer_once();
}

void RequestArgs::answer_once() {
  // A repeated handlers_returned, or a deferral taken after the answer, would lead here again.
  // Setting the flag before the callback also covers calls made from within it.
  if (answered_once_) return;
  answered_once_ = true;
  answered_(response_);
}

ComPtr<RequestArgs> make_request_args(
    const nlohmann::json& request,
    std::function<void(ComPtr<ICoreWebView2WebResourceResponse>)> answered) {
  HeaderList headers;
  // Headers come as [name, value] arrays rather than an object, so repeated names and their order
  // survive. A missing key means no headers; an entry with fewer than two elements throws from
  // at().
  for (const auto& h : request.value("headers", nlohmann::json::array())) {
    headers.emplace_back(widen(h.at(0).get<std::string>()), widen(h.at(1).get<std::string>()));
  }
  ComPtr<IStream> content;
  // Checks contains first, because operator[] on a const object needs the key to exist. Without a
  // string body, content stays null and get_Content hands out null with S_OK.
  if (request.contains("body") && request["body"].is_string()) {
    const auto bytes = from_hex(request["body"].get<std::string>());
    content =
        ComPtr<IStream>::adopt(SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
  }
  auto r = ComPtr<ICoreWebView2WebResourceRequest>::adopt(
      new Request(widen(request.value("uri", "")), widen(request.value("method", "GET")),
                  std::move(headers), std::move(content)));
  return ComPtr<RequestArgs>::adopt(new RequestArgs(std::move(r), std::move(answered)));
}

nlohmann::json describe_response(ICoreWebView2WebResourceResponse* response) {
  nlohmann::json out = {{"status", nullptr}};
  // An unanswered request gives just {"status": null}, which no real status can be mistaken for.
  if (response == nullptr) return out;
  int status = 0;
  response->get_StatusCode(&status);
  LPWSTR reason = nullptr;
  response->get_ReasonPhrase(&reason);
  out["status"] = status;
  out["reason"] = reason != nullptr ? narrow(reason) : "";
  CoTaskMemFree(reason);
  // Starts as an array so that a response without headers gives [] and not null.
  nlohmann::json headers = nlohmann::json::array();
  ComPtr<ICoreWebView2HttpResponseHeaders> h;
  ComPtr<ICoreWebView2HttpHeadersCollectionIterator> it;
  if (SUCCEEDED(response->get_Headers(h.put())) && SUCCEEDED(h->GetIterator(it.put()))) {
    BOOL has = FALSE;
    while (SUCCEEDED(it->get_HasCurrentHeader(&has)) && has) {
      LPWSTR name = nullptr;
      LPWSTR value = nullptr;
      if (SUCCEEDED(it->GetCurrentHeader(&name, &value))) {
        headers.push_back({narrow(name), narrow(value)});
      }
      CoTaskMemFree(name);
      CoTaskMemFree(value);
      BOOL more = FALSE;
      it->MoveNext(&more);
    }
  }
  out["headers"] = headers;
  std::vector<std::uint8_t> body;
  ComPtr<IStream> content;
  if (SUCCEEDED(response->get_Content(content.put())) && content) {
    std::uint8_t chunk[64 * 1024];
    ULONG n = 0;
    // At the end of the stream Read succeeds with zero bytes, so n ends the loop. A body of 100000
    // bytes can arrive as 65536, then 34464, then 0.
    while (SUCCEEDED(content->Read(chunk, sizeof chunk, &n)) && n > 0) {
      body.insert(body.end(), chunk, chunk + n);
    }
  }
  out["body"] = to_hex(body);
  return out;
}

}  // namespace corvane::webview2_double
