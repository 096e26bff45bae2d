#include "shell/platform/windows/window_frame.hpp"

#include "shell/platform/window_edges.hpp"

namespace corvane::shell::platform {

namespace {

int scaled(int logical, UINT dpi) {
  return MulDiv(logical, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}

}  // namespace

SIZE icon_size_from_metrics(int cx, int cy) {
  return SIZE{cx < 1 ? 32 : cx, cy < 1 ? 32 : cy};
}

SIZE large_icon_size() {
  return icon_size_from_metrics(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
}

// The window has no frame (its client area is the whole window), so outer and inner sizes
// are the same.
RECT initial_window_rect(const WindowConfig& config, UINT dpi, const RECT& work_area) {
  const int width = scaled(config.width, dpi);
  const int height = scaled(config.height, dpi);
  int x = CW_USEDEFAULT;
  int y = CW_USEDEFAULT;
  if (config.centered) {
    x = work_area.left + (work_area.right - work_area.left - width) / 2;
    y = work_area.top + (work_area.bottom - work_area.top - height) / 2;
    // A screen smaller than the window shows its top left corner.
    if (x < work_area.left) x = work_area.left;
    if (y < work_area.top) y = work_area.top;
    return RECT{x, y, x + width, y + height};
  }
  return RECT{x, y, width, height};
}

POINT minimum_track_size(const WindowConfig& config, UINT dpi) {
  return POINT{scaled(config.min_width, dpi), scaled(config.min_height, dpi)};
}

int grip_band(UINT dpi) {
  return scaled(kGripBand, dpi);
}

LRESULT frame_hit_test(const RECT& window, POINT point, UINT dpi, bool grips) {
  if (!grips) return HTCLIENT;
  switch (edge_at(point.x - window.left, point.y - window.top, window.right - window.left,
                  window.bottom - window.top, grip_band(dpi), scaled(kGripCorner, dpi))) {
    case WindowEdge::left:
      return HTLEFT;
    case WindowEdge::right:
      return HTRIGHT;
    case WindowEdge::top:
      return HTTOP;
    case WindowEdge::bottom:
      return HTBOTTOM;
    case WindowEdge::top_left:
      return HTTOPLEFT;
    case WindowEdge::top_right:
      return HTTOPRIGHT;
    case WindowEdge::bottom_left:
      return HTBOTTOMLEFT;
    case WindowEdge::bottom_right:
      return HTBOTTOMRIGHT;
    case WindowEdge::none:
      break;
  }
  return HTCLIENT;
}

RECT webview_bounds(const RECT& client, UINT dpi, bool grips) {
  if (!grips) return client;
  const int band = grip_band(dpi);
  RECT inner{client.left + band, client.top + band, client.right - band, client.bottom - band};
  // A minimised window's client area is empty: never hand the webview a negative size.
  if (inner.right < inner.left) inner.right = inner.left;
  if (inner.bottom < inner.top) inner.bottom = inner.top;
  return inner;
}

}  // namespace corvane::shell::platform
