// What the main window does for its webview child beyond fitting it: keyboard focus and moves
// to a monitor of another scale.
#pragma once

#include <windows.h>

#include "shell/platform/windows/com_support.hpp"

namespace corvane::shell::platform {

// WebView2 never takes the keyboard focus by itself: without this, typing after start or after
// switching back to the window goes nowhere until the user clicks into the page.
void focus_webview(ICoreWebView2Controller* controller);

// WM_DPICHANGED: takes the size and place the system suggests for the new scale, so the window
// keeps its logical size on a monitor of another scale (the webview follows through WM_SIZE).
void follow_dpi_change(HWND hwnd, const RECT& suggested);

}  // namespace corvane::shell::platform
