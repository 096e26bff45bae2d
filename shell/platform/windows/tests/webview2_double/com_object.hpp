// The double's objects each implement one interface of the SDK, through the generated class
// that answers E_NOTIMPL for the rest; reference counting is the host's own.
#pragma once

#include <windows.h>

#include "shell/platform/windows/com_support.hpp"
#include "webview2_stubs.hpp"

namespace corvane::webview2_double {

template <typename Interface, typename Stub>
using ComObject = shell::platform::RefCounted<Interface, Stub>;

using shell::platform::copy_out;

}  // namespace corvane::webview2_double
