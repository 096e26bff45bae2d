// Owning handles for GLib objects, so every reference is dropped exactly once.
#pragma once

#include <glib-object.h>

#include <memory>

namespace corvane::shell::platform {

struct GObjectUnref {
  void operator()(gpointer p) const {
    if (p != nullptr) g_object_unref(p);
  }
};
template <typename T>
using GRef = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
  void operator()(GError* e) const {
    if (e != nullptr) g_error_free(e);
  }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

}  // namespace corvane::shell::platform
