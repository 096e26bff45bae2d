/*
 * Serves the webview's requests for custom schemes. attach registers a filter for each scheme and
 * one event handler; for each matching request, on_request copies the URI, method, headers and
 * body into a SchemeRequest and passes it to the handler registered for the scheme. That handler
 * gets a callback which builds the WebView2 response and completes the deferral, at once or later.
 * The router keeps only a reference to the scheme list and gives its own address to the event
 * handler, so the list must outlive the router, and the router must outlive the view's events.
 */
#include "shell/platform/windows/scheme_webview2.hpp"

#include <windows.h>
// After windows.h:
#include <shlwapi.h>

#include "shell/platform/windows/wide_text.hpp"

namespace corvane::shell::platform {

namespace {

// Takes ownership of a string that WebView2 allocated: copies it as narrow text, then frees it.
// Null gives an empty string.
std::string take_string(LPWSTR text) {
  std::string out = text != nullptr ? narrow(text) : std::string();
  CoTaskMemFree(text);
  return out;
}

// The request body: WebView2 offers no in-memory hand-over for request bodies, so byte bodies
// of calls are read from the request's stream.
std::vector<std::uint8_t> read_stream(IStream* stream) {
  std::vector<std::uint8_t> out;
  if (stream == nullptr) return out;
  STATSTG stat{};
  // The size only saves reallocations; the loop below finds the real end, so a stream without Stat
  // is read as well.
  if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) {
    out.reserve(static_cast<std::size_t>(stat.cbSize.QuadPart));
  }
  std::uint8_t chunk[64 * 1024];
  while (true) {
    ULONG n = 0;
    const HRESULT hr = stream->Read(chunk, sizeof chunk, &n);
    // Bytes are kept before the result is checked, since a read that reaches the end may return
    // S_FALSE together with the last bytes.
    if (n > 0) out.insert(out.end(), chunk, chunk + n);
    if (FAILED(hr) || hr == S_FALSE || n == 0) break;
  }
  return out;
}

const char* reason_phrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    default:
      // Codes not listed get a general phrase: 206 gives "OK", 500 gives "Error".
      return status < 400 ? "OK" : "Error";
  }
}

}  // namespace

std::string scheme_request_path(std::string_view uri) {
  std::size_t start = 0;
  if (const auto scheme_end = uri.find("://"); scheme_end != std::string_view::npos) {
    start = uri.find('/', scheme_end + 3);
    if (start == std::string_view::npos) return "/";
  }
  const auto end = uri.find_first_of("?#", start);
  std::string path(uri.substr(start, end == std::string_view::npos ? uri.npos : end - start));
  return path.empty() ? "/" : path;
}

SchemeRouter::SchemeRouter(ICoreWebView2Environment* env,
                           const std::vector<std::pair<std::string, SchemeHandler>>& schemes)
    : env_(ComPtr<ICoreWebView2Environment>::adopt(env)), schemes_(schemes) {
  env->AddRef();
}

void SchemeRouter::attach(ICoreWebView2* view) {
  for (const auto& entry : schemes_) {
    view->AddWebResourceRequestedFilter(widen(entry.first + "://*").c_str(),
                                        COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  }
  EventRegistrationToken token{};
  view->add_WebResourceRequested(
      make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
          [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            return on_request(args);
          })
          .get(),
      &token);
}

HRESULT SchemeRouter::on_request(ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  if (FAILED(args->get_Request(request.put()))) return S_OK;
  LPWSTR uri_text = nullptr;
  LPWSTR method_text = nullptr;
  // Both pointers start as null, so a getter that fails leaves an empty string in the request.
  request->get_Uri(&uri_text);
  request->get_Method(&method_text);
  SchemeRequest r;
  r.uri = take_string(uri_text);
  r.method = take_string(method_text);
  r.path = scheme_request_path(r.uri);
  // Only the main window's webview exists, and it sends only its own requests here.
  r.from_main_view = true;

  ComPtr<ICoreWebView2HttpRequestHeaders> headers;
  ComPtr<ICoreWebView2HttpHeadersCollectionIterator> it;
  if (SUCCEEDED(request->get_Headers(headers.put())) && SUCCEEDED(headers->GetIterator(it.put()))) {
    BOOL has = FALSE;
    while (SUCCEEDED(it->get_HasCurrentHeader(&has)) && has) {
      LPWSTR name = nullptr;
      LPWSTR value = nullptr;
      if (SUCCEEDED(it->GetCurrentHeader(&name, &value))) {
        // A header name that occurs twice gives two entries, in the order of the iterator.
        r.headers.emplace_back(take_string(name), take_string(value));
      }
      BOOL more = FALSE;
      if (FAILED(it->MoveNext(&more)) || !more) break;
    }
  }
  ComPtr<IStream> content;
  if (SUCCEEDED(request->get_Content(content.put())) && content) {
    r.body = ByteBody(read_stream(content.get()));
  }

  const auto scheme_end = r.uri.find("://");
  const std::string scheme = scheme_end == std::string::npos ? "" : r.uri.substr(0, scheme_end);
  const SchemeHandler* handler = nullptr;
  for (const auto& entry : schemes_) {
    // The comparison is exact, and with a scheme listed twice the last entry wins.
    if (entry.first == scheme) handler = &entry.second;
  }
  // Without a response or a deferral, WebView2 goes on with the request by itself.
  if (handler == nullptr) return S_OK;

  // The deferral keeps the request open after this method has returned. The callback holds it, the
  // event's arguments and the environment, but not the router.
  ComPtr<ICoreWebView2Deferral> deferral;
  args->GetDeferral(deferral.put());
  ComPtr<ICoreWebView2WebResourceRequestedEventArgs> kept_args =
      ComPtr<ICoreWebView2WebResourceRequestedEventArgs>::adopt(args);
  // adopt takes over a reference without adding one, so the event's arguments need one of their
  // own here.
  args->AddRef();
  ComPtr<ICoreWebView2Environment> env = env_;
  (*handler)(std::move(r), [env, kept_args, deferral](PageResponse response) {
    std::string header_text;
    if (!response.content_type.empty()) {
      header_text += "Content-Type: " + response.content_type + "\r\n";
    }
    for (const auto& [name, value] : response.headers) header_text += name + ": " + value + "\r\n";
    // The stream gets its own copy of the body, so the response need not outlive the callback.
    ComPtr<IStream> stream = ComPtr<IStream>::adopt(
        SHCreateMemStream(response.body.data(), static_cast<UINT>(response.body.size())));
    ComPtr<ICoreWebView2WebResourceResponse> answer;
    if (SUCCEEDED(env->CreateWebResourceResponse(stream.get(), response.status,
                                                 widen(reason_phrase(response.status)).c_str(),
                                                 widen(header_text).c_str(), answer.put()))) {
      kept_args->put_Response(answer.get());
    }
    // Completed even when no response could be made; otherwise the page's request would stay
    // pending.
    deferral->Complete();
  });
  return S_OK;
}

}  // namespace corvane::shell::platform
