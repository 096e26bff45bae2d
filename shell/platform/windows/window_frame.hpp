// The main window's frame: size, placement, icon and the frameless non-client area.
#pragma once

#include <windows.h>

#include "shell/app_config.hpp"

namespace corvane::shell::platform {

// The system's large-icon size (SM_CXICON × SM_CYICON), 32 where a metric reads below 1.
SIZE large_icon_size();
SIZE icon_size_from_metrics(int cx, int cy);

// The outer rectangle of a window whose client area is `config`'s inner size at `dpi`, centred
// on `work_area` when the configuration asks for it (else at the system's default place).
RECT initial_window_rect(const WindowConfig& config, UINT dpi, const RECT& work_area);

// The smallest outer size the window may take at `dpi`.
POINT minimum_track_size(const WindowConfig& config, UINT dpi);

// The frameless window's resize grips: a band along each edge that the webview leaves
// uncovered, so that presses there reach the window (the webview would take them otherwise).
// `grips` is whether the window resizes from its edges now: resizable and not maximised.

// The band's width at `dpi`.
int grip_band(UINT dpi);

// What the window answers to WM_NCHITTEST for `point` (screen coordinates) of a window whose
// outer rectangle is `window`: a sizing code (HTLEFT … HTBOTTOMRIGHT) inside the band, with the
// corner codes along the last stretch of each edge; HTCLIENT everywhere else.
LRESULT frame_hit_test(const RECT& window, POINT point, UINT dpi, bool grips);

// Where the webview goes in the client area `client`: inside the band, or all of it without grips.
RECT webview_bounds(const RECT& client, UINT dpi, bool grips);

// The band's colour: the page's first-paint surface, so that the band reads as the page's edge.
inline constexpr COLORREF kGripBandColour = RGB(0x0f, 0x16, 0x19);

}  // namespace corvane::shell::platform
