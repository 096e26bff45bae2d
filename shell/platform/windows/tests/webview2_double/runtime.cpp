// The runtime double's environment, controller and webview, and the loader function the
// program calls. Every call of the host is sent to the test as an event; the test's commands
// make the webview act as the runtime and the page would (complete the environment and the
// controller, request a resource, start loading a document, ask for a new window). The double
// answers nothing for the program: what the host's handlers put is read back and forwarded.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "shell/platform/windows/tests/webview2_double/control_channel.hpp"
#include "shell/platform/windows/tests/webview2_double/web_resources.hpp"
#include "shell/platform/windows/wide_text.hpp"

namespace corvane::webview2_double {

namespace {

using shell::platform::narrow;
using shell::platform::widen;
using json = nlohmann::json;

// Set by the first loader call that reaches the test and kept for the later ones; until then emit
// drops its events.
ControlChannel* g_channel = nullptr;

void emit(json event) {
  if (g_channel != nullptr) g_channel->send(event);
}

std::string text_of(LPCWSTR text) {
  return text != nullptr ? narrow(text) : std::string();
}

// "corvane://*" style filters: `*` stands for any run of characters.
bool matches(std::wstring_view pattern, std::wstring_view text) {
  if (pattern.empty()) return text.empty();
  if (pattern.front() == L'*') {
    for (std::size_t skip = 0; skip <= text.size(); ++skip) {
      if (matches(pattern.substr(1), text.substr(skip))) return true;
    }
    return false;
  }
  return !text.empty() && pattern.front() == text.front() &&
         matches(pattern.substr(1), text.substr(1));
}

// The handlers registered for one event, by token. Tokens count up from 1 and are not reused, so
// the map's order is the order of registration.
template <typename Handler>
class Handlers {
 public:
  HRESULT add(Handler* handler, EventRegistrationToken* token) {
    if (handler == nullptr || token == nullptr) return E_POINTER;
    // The host keeps its own reference; this one belongs to the list and goes when the entry is
    // removed.
    handler->AddRef();
    token->value = ++last_;
    list_[token->value] = ComPtr<Handler>::adopt(handler);
    return S_OK;
  }
  HRESULT remove(EventRegistrationToken token) {
    // An unknown token removes nothing and still succeeds.
    list_.erase(token.value);
    return S_OK;
  }
  // A copy: a handler may remove itself while it runs.
  std::vector<ComPtr<Handler>> all() const {
    std::vector<ComPtr<Handler>> out;
    // Each copy holds a reference, so a handler that is removed during the round stays alive until
    // the round ends.
    for (const auto& entry : list_) out.push_back(entry.second);
    return out;
  }

 private:
  std::map<std::int64_t, ComPtr<Handler>> list_;
  std::int64_t last_ = 0;
};

// The add_/remove_ pair of an event the double raises, kept in `handlers` (a Handlers<Handler>).
#define CORVANE_DOUBLE_EVENT(Name, Handler, handlers)                                              \
  HRESULT STDMETHODCALLTYPE add_##Name(Handler* handler, EventRegistrationToken* token) override { \
    return handlers.add(handler, token);                                                           \
  }                                                                                                \
  HRESULT STDMETHODCALLTYPE remove_##Name(EventRegistrationToken token) override {                 \
    return handlers.remove(token);                                                                 \
  }

// Reports the three settings implemented here to the test and stores nothing.
class Settings final
    : public ComObject<ICoreWebView2Settings, NotImplemented_ICoreWebView2Settings> {
 public:
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) override {
    return record("AreDevToolsEnabled", value);
  }
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL value) override {
    return record("IsStatusBarEnabled", value);
  }
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL value) override {
    return record("AreDefaultContextMenusEnabled", value);
  }

 private:
  static HRESULT record(const char* name, BOOL value) {
    // A BOOL may be any number; the comparison turns it into a JSON true or false.
    emit({{"event", "setting"}, {"name", name}, {"value", value != FALSE}});
    return S_OK;
  }
};

// Describes one document load: a navigation number given by the webview, and no error page.
class ContentLoadingArgs final
    : public ComObject<ICoreWebView2ContentLoadingEventArgs,
                       NotImplemented_ICoreWebView2ContentLoadingEventArgs> {
 public:
  explicit ContentLoadingArgs(UINT64 navigation) : navigation_(navigation) {}
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* value) override {
    *value = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override {
    *value = navigation_;
    return S_OK;
  }

 private:
  UINT64 navigation_;
};

// Carries the URI to the host's handlers and keeps what they put as handled, which the webview
// then reads for its report.
class NewWindowArgs final
    : public ComObject<ICoreWebView2NewWindowRequestedEventArgs,
                       NotImplemented_ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  explicit NewWindowArgs(std::wstring uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return copy_out(uri_, uri); }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    handled_ = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override {
    *handled = handled_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  bool handled() const { return handled_ != FALSE; }

 private:
  std::wstring uri_;
  // Stays false unless a handler puts another value, so an ignored request is reported as not
  // handled.
  BOOL handled_ = FALSE;
};

// Stands in for the page. Calls from the host become events, while content_loading, new_window and
// request raise the host's handlers when the test commands it.
class WebView final : public ComObject<ICoreWebView2, NotImplemented_ICoreWebView2> {
 public:
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
    *settings = settings_.get();
    // The caller gets a reference of its own to release; the webview keeps the one it holds.
    settings_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) override {
    // Numbered from 1: the first script gets the id "script-1", which goes to the test and to the
    // host alike.
    const std::wstring id = L"script-" + std::to_wstring(++scripts_);
    emit({{"event", "add-script"}, {"id", narrow(id)}, {"script", text_of(script)}});
    // The completion handler runs before this call returns, so the host must be ready for it by
    // then.
    if (done != nullptr) done->Invoke(S_OK, id.c_str());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* done) override {
    emit({{"event", "execute-script"}, {"script", text_of(script)}});
    // No script runs here, so there is no result to give.
    if (done != nullptr) done->Invoke(E_NOTIMPL, nullptr);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    // Nothing is loaded and no handler runs: the test raises ContentLoading with a command of its
    // own.
    emit({{"event", "navigate"}, {"uri", text_of(uri)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR message) override {
    // The message stays text, under "json" here and under "string" in the next method, so the test
    // sees which call was made.
    emit({{"event", "post-web-message"}, {"json", text_of(message)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR message) override {
    emit({{"event", "post-web-message"}, {"string", text_of(message)}});
    return S_OK;
  }
  CORVANE_DOUBLE_EVENT(ContentLoading, ICoreWebView2ContentLoadingEventHandler, content_loading_)
  CORVANE_DOUBLE_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler, new_window_)
  CORVANE_DOUBLE_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler,
                       resource_requested_)
  HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override {
    emit({{"event", "resource-filter"},
          {"uri", text_of(uri)},
          {"context", static_cast<int>(context)}});
    // A null filter is kept as an empty pattern, which matches only an empty URI.
    filters_.emplace_back(uri != nullptr ? uri : L"");
    return S_OK;
  }

  // What the test makes the page do.
  void content_loading() {
    auto args =
        ComPtr<ICoreWebView2ContentLoadingEventArgs>::adopt(new ContentLoadingArgs(++navigations_));
    for (const auto& h : content_loading_.all()) h->Invoke(this, args.get());
    // Sent after the last handler has returned, so events the handlers caused on this thread come
    // before it.
    emit({{"event", "content-loading-raised"}});
  }

  void new_window(const json& command) {
    // Kept as the concrete type, because handled() is not part of the COM interface.
    auto* args = new NewWindowArgs(widen(command.value("uri", "")));
    for (const auto& h : new_window_.all()) h->Invoke(this, args);
    emit({{"event", "new-window-result"},
          {"id", command.value("id", 0)},
          {"handled", args->handled()}});
    // Released last: the report above still reads from the object.
    args->Release();
  }

  void request(const json& command) {
    const int id = command.value("id", 0);
    const std::wstring uri = widen(command.value("uri", ""));
    bool filtered = false;
    // One matching filter is enough; with no filter registered the request counts as not filtered.
    for (const auto& f : filters_) filtered = filtered || matches(f, uri);
    if (!filtered) {
      // The handlers are not called, as with the real runtime. The null status tells the test that
      // no response exists.
      emit({{"event", "response"}, {"id", id}, {"status", nullptr}, {"filtered", false}});
      return;
    }
    // The callback has its own copy of the id, so it does not depend on this call still being
    // active when the answer comes.
    auto args = make_request_args(command, [id](ComPtr<ICoreWebView2WebResourceResponse> r) {
      json answer = describe_response(r.get());
      answer["event"] = "response";
      answer["id"] = id;
      emit(answer);
    });
    for (const auto& h : resource_requested_.all()) h->Invoke(this, args.get());
    // Called after the last handler, since only then is it settled whether one of them put a
    // response or took a deferral.
    args->handlers_returned();
  }

 private:
  ComPtr<ICoreWebView2Settings> settings_ = ComPtr<ICoreWebView2Settings>::adopt(new Settings());
  Handlers<ICoreWebView2ContentLoadingEventHandler> content_loading_;
  Handlers<ICoreWebView2NewWindowRequestedEventHandler> new_window_;
  Handlers<ICoreWebView2WebResourceRequestedEventHandler> resource_requested_;
  std::vector<std::wstring> filters_;
  int scripts_ = 0;
  UINT64 navigations_ = 0;
};

json rect_json(const RECT& r) {
  // An array in the order left, top, right, bottom: a window area of 800 by 600 at the origin
  // gives [0,0,800,600].
  return {r.left, r.top, r.right, r.bottom};

#undef CORVANE_DOUBLE_EVENT
}

// Keeps the bounds and the visibility the host puts, so that the getters return them, and reports
// each change. It shares the webview with the environment, which needs it for the test's commands.
class Controller final
    : public ComObject<ICoreWebView2Controller, NotImplemented_ICoreWebView2Controller> {
 public:
  Controller(HWND parent, ComPtr<WebView> webview)
      : parent_(parent), webview_(std::move(webview)) {}
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) override {
    // After Close the webview can no longer be fetched; this is the only method that looks at
    // closed_.
    if (closed_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    *webview = webview_.get();
    webview_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
    bounds_ = bounds;
    emit({{"event", "bounds"}, {"rect", rect_json(bounds)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override {
    *bounds = bounds_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
    visible_ = visible;
    emit({{"event", "visible"}, {"value", visible != FALSE}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override {
    *visible = visible_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
    emit({{"event", "move-focus"}, {"reason", static_cast<int>(reason)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
    emit({{"event", "parent-moved"}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) override {
    *parent = parent_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    closed_ = true;
    emit({{"event", "close"}});
    return S_OK;
  }

 private:
  HWND parent_;
  ComPtr<WebView> webview_;
  RECT bounds_{};
  // Visible from the start, before the host has put any value.
  BOOL visible_ = TRUE;
  bool closed_ = false;
};

// Creates the controller in two steps: the host's call only stores the handler and the parent
// window, and complete_controller later makes the objects and calls the handler.
class Environment final
    : public ComObject<ICoreWebView2Environment, NotImplemented_ICoreWebView2Environment> {
 public:
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    if (handler == nullptr) return E_POINTER;
    // The handler is used after this call has returned, so it needs a reference of its own.
    handler->AddRef();
    pending_controller_ =
        ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::adopt(handler);
    parent_ = parent;
    emit({{"event", "create-controller"},
          {"parent", static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(parent))}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) override {
    if (response == nullptr) return E_POINTER;
    auto made = make_response(content, status, reason, headers);
    *response = made.get();
    // The host's reference; the one held by made ends with this method.
    made->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override {
    return copy_out(L"0.0.0.0 (test double)", version);
  }

  // The test completes the controller's creation, with success or the failure it names.
  void complete_controller(HRESULT result) {
    // Moved out before it is invoked, so a creation the handler starts while it runs is stored as
    // the new pending one and not lost.
    auto handler = std::move(pending_controller_);
    if (!handler) return;
    if (FAILED(result)) {
      // On failure no webview is made, and the handler gets the test's code with a null
      // controller.
      handler->Invoke(result, nullptr);
      return;
    }
    // Stored before the handler runs; on_command finds the webview through this member.
    webview = ComPtr<WebView>::adopt(new WebView());
    auto controller = ComPtr<ICoreWebView2Controller>::adopt(new Controller(parent_, webview));
    // The local reference ends with this method, so the host has to add its own to keep the
    // controller.
    handler->Invoke(S_OK, controller.get());
  }

  ComPtr<WebView> webview;

 private:
  ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> pending_controller_;
  HWND parent_ = nullptr;
};

// The environment exists from the loader's call on, but the host receives it only when the test
// completes the pending handler.
struct Runtime {
  ComPtr<Environment> environment;
  ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> pending_environment;
};
// Points to the runtime of the latest loader call; commands go to that one.
Runtime* g_runtime = nullptr;

HRESULT result_of(const json& command) {
  // A missing result means S_OK. Failures come as signed numbers: -2147467259 is 0x80004005,
  // E_FAIL.
  return static_cast<HRESULT>(command.value("result", 0L));
}

// Runs on the UI thread for each command line. An unknown name, or a page command before a webview
// exists, is ignored without a reply.
void on_command(const json& command) {
  const std::string name = command.value("cmd", "");
  // Not null here: commands arrive through the message loop, which gets its turn only after the
  // loader function has set the runtime and returned.
  Runtime& rt = *g_runtime;
  WebView* view = rt.environment ? rt.environment->webview.get() : nullptr;
  if (name == "environment-created") {
    auto handler = std::move(rt.pending_environment);
    if (!handler) return;
    const HRESULT result = result_of(command);
    // A failed creation hands out no environment, whatever the test's code is.
    handler->Invoke(result, SUCCEEDED(result) ? rt.environment.get() : nullptr);
  } else if (name == "controller-created") {
    if (rt.environment) rt.environment->complete_controller(result_of(command));
  } else if (name == "request" && view != nullptr) {
    view->request(command);
  } else if (name == "content-loading" && view != nullptr) {
    view->content_loading();
  } else if (name == "new-window" && view != nullptr) {
    view->new_window(command);
  } else if (name == "ping") {
    // Commands are handled in the order they were sent, so a pong shows that the earlier ones have
    // been dispatched.
    emit({{"event", "pong"}, {"id", command.value("id", 0)}});
  }
}

// The custom schemes the host registers, read through the options' own interface.
json scheme_registrations(ICoreWebView2EnvironmentOptions* options) {
  json out = json::array();
  ComPtr<ICoreWebView2EnvironmentOptions4> with_schemes;
  // Options that are absent or lack this interface give an empty array, not an error.
  if (options == nullptr ||
      FAILED(options->QueryInterface(__uuidof(ICoreWebView2EnvironmentOptions4),
                                     reinterpret_cast<void**>(with_schemes.put())))) {
    return out;
  }
  UINT32 count = 0;
  ICoreWebView2CustomSchemeRegistration** list = nullptr;
  // The array, its elements and the strings read from them now belong to this function and are
  // released one by one below.
  if (FAILED(with_schemes->GetCustomSchemeRegistrations(&count, &list))) return out;
  for (UINT32 i = 0; i < count; ++i) {
    ICoreWebView2CustomSchemeRegistration* r = list[i];
    LPWSTR name = nullptr;
    BOOL secure = FALSE;
    BOOL authority = FALSE;
    UINT32 origin_count = 0;
    LPWSTR* origins = nullptr;
    r->get_SchemeName(&name);
    r->get_TreatAsSecure(&secure);
    r->get_HasAuthorityComponent(&authority);
    json allowed = json::array();
    if (SUCCEEDED(r->GetAllowedOrigins(&origin_count, &origins))) {
      for (UINT32 k = 0; k < origin_count; ++k) {
        // Copied into the JSON value first, since the string is freed on the next line.
        allowed.push_back(text_of(origins[k]));
        CoTaskMemFree(origins[k]);
      }
      CoTaskMemFree(origins);
    }
    out.push_back({{"name", text_of(name)},
                   {"treatAsSecure", secure != FALSE},
                   {"hasAuthority", authority != FALSE},
                   {"allowedOrigins", allowed}});
    CoTaskMemFree(name);
    // The getter returned each registration with a reference for the caller.
    r->Release();
  }
  CoTaskMemFree(list);
  return out;
}

}  // namespace

}  // namespace corvane::webview2_double

using namespace corvane::webview2_double;

// The loader's entry point. Without a test to talk to (no port in the environment, or nobody
// listening) it answers as the real loader does when no runtime is installed.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browser_folder, PCWSTR data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  if (handler == nullptr) return E_POINTER;
  const char* port = std::getenv("CORVANE_WEBVIEW2_DOUBLE_PORT");
  if (port == nullptr) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  if (g_channel == nullptr) {
    // Text that is not a number gives port 0, where the connection fails and the call ends as if
    // no runtime were there.
    g_channel = ControlChannel::open(static_cast<unsigned short>(std::atoi(port)), on_command);
    if (g_channel == nullptr) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  // A new runtime for each call, while the channel is shared.
  g_runtime = new Runtime();
  g_runtime->environment = ComPtr<Environment>::adopt(new Environment());
  // The handler is called later, on the test's command, so a reference must outlast this call.
  handler->AddRef();
  g_runtime->pending_environment =
      ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::adopt(handler);

  json event = {{"event", "create-environment"},
                {"browserFolder", text_of(browser_folder)},
                {"userDataFolder", text_of(data_folder)},
                {"pid", GetCurrentProcessId()}};
  LPWSTR target = nullptr;
  if (options != nullptr && SUCCEEDED(options->get_TargetCompatibleBrowserVersion(&target))) {
    // The key is present only when the host's options return a version.
    event["targetVersion"] = text_of(target);
    CoTaskMemFree(target);
  }
  event["schemes"] = scheme_registrations(options);
  // Sent once the handler is stored, so the test may answer this event with "environment-created"
  // straight away.
  emit(event);
  // S_OK only says that the creation has begun; its result reaches the host through the handler.
  return S_OK;
}
