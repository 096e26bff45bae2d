/*
 * Builds the COM objects that tell WebView2 how to treat the custom schemes.
 * make_environment_options wraps each scheme name in a registration, moves the list into one
 * options object and returns that as the base options interface. WebView2 then asks the object for
 * its fourth options interface and calls GetCustomSchemeRegistrations to receive the
 * registrations. The values are fixed at construction: the setters either refuse or leave them
 * unchanged.
 */
#include "shell/platform/windows/environment_options.hpp"

namespace corvane::shell::platform {

namespace {

class SchemeRegistration final : public RefCounted<ICoreWebView2CustomSchemeRegistration> {
 public:
  SchemeRegistration(std::wstring name, std::wstring origin)
      : name_(std::move(name)), origin_(std::move(origin)) {}

  HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) override { return copy_out(name_, name); }
  HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL) override { return S_OK; }
  // The caller owns the returned array as well as the string in it, so the array comes from the
  // COM task allocator. There is one origin per registration, hence room for a single pointer and
  // a count of 1.
  HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override {
    *origins = static_cast<LPWSTR*>(CoTaskMemAlloc(sizeof(LPWSTR)));
    if (*origins == nullptr) return E_OUTOFMEMORY;
    *count = 1;
    return copy_out(origin_, &(*origins)[0]);
  }
  HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32, LPCWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL) override { return S_OK; }

 private:
  std::wstring name_;
  std::wstring origin_;
};

// Answers for a second interface beside the first: the count and IUnknown are the first's.
class EnvironmentOptions final : public RefCounted<ICoreWebView2EnvironmentOptions>,
                                 public ICoreWebView2EnvironmentOptions4 {
  using Counted = RefCounted<ICoreWebView2EnvironmentOptions>;

 public:
  explicit EnvironmentOptions(std::vector<ComPtr<ICoreWebView2CustomSchemeRegistration>> schemes)
      : schemes_(std::move(schemes)) {}

  // The static_cast matters: with two interface bases, the second one's vtable sits at a different
  // address from the first. The reference added here belongs to the caller. Other ids, IUnknown
  // included, go to the first base, so the object has one COM identity.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out != nullptr && IsEqualIID(riid, __uuidof(ICoreWebView2EnvironmentOptions4))) {
      *out = static_cast<ICoreWebView2EnvironmentOptions4*>(this);
      AddRef();
      return S_OK;
    }
    return Counted::QueryInterface(riid, out);
  }
  // Both bases declare AddRef and Release. These overrides serve both vtables and feed one count,
  // so a reference taken through either interface keeps the whole object alive.
  ULONG STDMETHODCALLTYPE AddRef() override { return Counted::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return Counted::Release(); }

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return copy_out(L"", value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return copy_out(L"", value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    // The runtime must be at least as new as the SDK the program was built with.
    return copy_out(L"" CORVANE_WEBVIEW2_SDK_VERSION, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* value) override {
    *value = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override {
    return E_NOTIMPL;
  }

  HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(
      UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) override {
    *registrations = static_cast<ICoreWebView2CustomSchemeRegistration**>(
        CoTaskMemAlloc(sizeof(void*) * schemes_.size()));
    // A zero-byte allocation may come back as null, so null means out of memory only when there
    // are schemes to return.
    if (*registrations == nullptr && !schemes_.empty()) return E_OUTOFMEMORY;
    // The caller releases each pointer it receives, so each gets its own reference. The vector
    // keeps its references, which lets this method be called again.
    for (std::size_t i = 0; i < schemes_.size(); ++i) {
      (*registrations)[i] = schemes_[i].get();
      schemes_[i]->AddRef();
    }
    *count = static_cast<UINT32>(schemes_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  SetCustomSchemeRegistrations(UINT32, ICoreWebView2CustomSchemeRegistration**) override {
    return E_NOTIMPL;
  }

 private:
  std::vector<ComPtr<ICoreWebView2CustomSchemeRegistration>> schemes_;
};

}  // namespace

ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(
    const std::vector<std::wstring>& schemes, const std::wstring& allowed_origin) {
  std::vector<ComPtr<ICoreWebView2CustomSchemeRegistration>> registrations;
  for (const auto& s : schemes) {
    // adopt takes over the new object's first reference without adding another. Every scheme gets
    // the same origin: two schemes give two registrations with equal origin_ values.
    registrations.push_back(ComPtr<ICoreWebView2CustomSchemeRegistration>::adopt(
        new SchemeRegistration(s, allowed_origin)));
  }
  return ComPtr<ICoreWebView2EnvironmentOptions>::adopt(
      new EnvironmentOptions(std::move(registrations)));
}

}  // namespace corvane::shell::platform
