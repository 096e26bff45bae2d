// Minimal COM plumbing for the WebView2 host (MinGW has no WRL): an owning interface pointer,
// reference counting for our own objects, completion and event handlers made from lambdas, and
// out-strings.
#pragma once

#include <windows.h>
// After windows.h:
#include <unknwn.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

#include "shell/platform/windows/webview2_uuids.hpp"

namespace corvane::shell::platform {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr& other) : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() {
    if (p_) p_->Release();
  }
  // Takes a reference the caller already owns.
  static ComPtr adopt(T* p) {
    ComPtr c;
    c.p_ = p;
    return c;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For out-parameters: releases what is held first.
  T** put() {
    *this = ComPtr();
    return &p_;
  }
  template <typename U>
  ComPtr<U> as() const {
    ComPtr<U> u;
    if (p_) p_->QueryInterface(__uuidof(U), reinterpret_cast<void**>(u.put()));
    return u;
  }

 private:
  T* p_ = nullptr;
};

// IUnknown for an object that answers for one interface: `Base` is that interface or a class
// derived from it. Objects start with one reference, owned by whoever made them.
template <typename Interface, typename Base = Interface>
class RefCounted : public Base {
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
  virtual ~RefCounted() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

template <typename Interface, typename Method>
class Handler;

// Implements a one-method handler interface (Invoke) with a function.
template <typename Interface, typename... Args>
class Handler<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final
    : public RefCounted<Interface> {
 public:
  explicit Handler(std::function<HRESULT(Args...)> f) : f_(std::move(f)) {}
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return f_(args...); }

 private:
  ~Handler() override = default;
  std::function<HRESULT(Args...)> f_;
};

// A copy the receiver frees with CoTaskMemFree, as COM out-strings are.
inline HRESULT copy_out(std::wstring_view text, LPWSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (*out == nullptr) return E_OUTOFMEMORY;
  std::memcpy(*out, text.data(), text.size() * sizeof(wchar_t));
  (*out)[text.size()] = L'\0';
  return S_OK;
}

template <typename Interface, typename F>
ComPtr<Interface> make_handler(F f) {
  using H = Handler<Interface, decltype(&Interface::Invoke)>;
  return ComPtr<Interface>::adopt(new H(std::move(f)));
}

}  // namespace corvane::shell::platform
