#include "shell/platform/windows/webview_focus.hpp"

namespace corvane::shell::platform {

void focus_webview(ICoreWebView2Controller* controller) {
  if (controller != nullptr) controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void follow_dpi_change(HWND hwnd, const RECT& suggested) {
  SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace corvane::shell::platform
