// Reference counting and QueryInterface for the double's objects, each implementing one
// interface of the SDK (through the generated class that answers E_NOTIMPL for the rest).
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <string_view>

#include "shell/platform/windows/webview2_uuids.hpp"
#include "webview2_stubs.hpp"

namespace corvane::webview2_double {

template <typename Interface, typename Stub>
class ComObject : public Stub {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, __uuidof(Interface))) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

// A copy the receiver frees with CoTaskMemFree, as COM out-strings are.
HRESULT copy_out(std::wstring_view text, LPWSTR* out);

}  // namespace corvane::webview2_double
