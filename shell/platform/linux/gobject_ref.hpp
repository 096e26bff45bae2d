// Owning handles for everything GLib hands over (objects, variants, byte buffers, URIs, strings,
// errors, lists), so every reference is dropped exactly once and no code path frees by hand.
#pragma once

#include <glib-object.h>

#include <memory>

namespace corvane::shell::platform {

// Drops a handle with GLib's release function for its type.
template <auto Release>
struct GRelease {
  template <typename T>
  void operator()(T* p) const {
    if (p != nullptr) Release(p);
  }
};

template <typename T, auto Release>
using GOwned = std::unique_ptr<T, GRelease<Release>>;

template <typename T>
using GRef = GOwned<T, g_object_unref>;  // any GObject, e.g. GRef<GFile>
using GErrorPtr = GOwned<GError, g_error_free>;
using GCharPtr = GOwned<char, g_free>;  // strings GLib allocated
using GVariantRef = GOwned<GVariant, g_variant_unref>;
using GBytesRef = GOwned<GBytes, g_bytes_unref>;
using GUriRef = GOwned<GUri, g_uri_unref>;

// A list of strings GLib allocated, list cells and strings both owned.
struct GStringListRelease {
  void operator()(GSList* list) const { g_slist_free_full(list, g_free); }
};
using GStringList = std::unique_ptr<GSList, GStringListRelease>;

// A new reference to an object someone else owns.
template <typename T>
GRef<T> add_ref(T* object) {
  return GRef<T>(object != nullptr ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

// Shared ownership of a new reference, for callbacks that are copied around.
template <typename T>
std::shared_ptr<T> share_ref(T* object) {
  return std::shared_ptr<T>(add_ref(object));
}

// Lets a GLib call fill an owning handle through its out-parameter:
//   GErrorPtr error;
//   g_file_load_contents(..., out(error));
// The handle takes what the call wrote when the full expression ends.
template <typename Owned>
class OutParam {
 public:
  explicit OutParam(Owned& owner) : owner_(owner) {}
  OutParam(const OutParam&) = delete;
  OutParam& operator=(const OutParam&) = delete;
  ~OutParam() { owner_.reset(raw_); }
  operator typename Owned::pointer *() { return &raw_; }

 private:
  Owned& owner_;
  typename Owned::pointer raw_ = nullptr;
};

template <typename Owned>
OutParam<Owned> out(Owned& owner) {
  return OutParam<Owned>(owner);
}

}  // namespace corvane::shell::platform
