// The double's web resource objects: the request the test makes as the page would, the
// response the host builds through the environment, and the event's arguments with deferral.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "shell/platform/windows/com_support.hpp"
#include "shell/platform/windows/tests/webview2_double/com_object.hpp"

namespace corvane::webview2_double {

using shell::platform::ComPtr;
using HeaderList = std::vector<std::pair<std::wstring, std::wstring>>;

ComPtr<ICoreWebView2WebResourceResponse> make_response(IStream* content, int status, LPCWSTR reason,
                                                       LPCWSTR headers);

// Arguments of WebResourceRequested for a request the test describes (uri, method, headers,
// body as hex). `answered` gets the response the host put (or none) once the handlers have
// returned and any deferral they took has completed.
class RequestArgs final
    : public ComObject<ICoreWebView2WebResourceRequestedEventArgs,
                       NotImplemented_ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  RequestArgs(ComPtr<ICoreWebView2WebResourceRequest> request,
              std::function<void(ComPtr<ICoreWebView2WebResourceResponse>)> answered);

  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override;
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override;
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;
  HRESULT STDMETHODCALLTYPE
  get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override;

  // The handlers have all returned: answers now unless a deferral is still open.
  void handlers_returned();

 private:
  void answer_once();

  ComPtr<ICoreWebView2WebResourceRequest> request_;
  ComPtr<ICoreWebView2WebResourceResponse> response_;
  std::function<void(ComPtr<ICoreWebView2WebResourceResponse>)> answered_;
  int open_deferrals_ = 0;
  bool returned_ = false;
  bool answered_once_ = false;
};

ComPtr<RequestArgs> make_request_args(
    const nlohmann::json& request,
    std::function<void(ComPtr<ICoreWebView2WebResourceResponse>)> answered);

// What the host answered, read back through the response's own interface.
nlohmann::json describe_response(ICoreWebView2WebResourceResponse* response);

std::string to_hex(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> from_hex(std::string_view hex);

}  // namespace corvane::webview2_double
