// The resize grips of the frameless main window: which edge or corner a point near the window's
// border stands for. Both platform hosts use it, each in its own pixels.
#pragma once

namespace corvane::shell::platform {

enum class WindowEdge {
  none,
  left,
  right,
  top,
  bottom,
  top_left,
  top_right,
  bottom_left,
  bottom_right,
};

// Sizes in logical pixels (scale 1, 96 dpi); each host scales them with its display.
// The band along each edge that resizes; the page's controls start beyond it.
inline constexpr int kGripBand = 5;
// How far from a corner, along either edge's band, the corner is grabbed instead of the edge:
// a 5 px square would be hard to hit.
inline constexpr int kGripCorner = 16;

// The edge or corner under (x, y), a point in the window's own coordinates (0 … width-1,
// 0 … height-1); `none` further in than `band` from every edge and outside the window. Corners
// are taken along the band of either edge, never further in.
constexpr WindowEdge edge_at(int x, int y, int width, int height, int band, int corner) {
  if (x < 0 || y < 0 || x >= width || y >= height) return WindowEdge::none;
  const bool left = x < band;
  const bool right = !left && x >= width - band;
  const bool top = y < band;
  const bool bottom = !top && y >= height - band;
  if (!left && !right && !top && !bottom) return WindowEdge::none;
  const bool near_left = x < corner;
  const bool near_right = !near_left && x >= width - corner;
  const bool near_top = y < corner;
  const bool near_bottom = !near_top && y >= height - corner;
  if (top || (near_top && (left || right))) {
    if (left || near_left) return WindowEdge::top_left;
    if (right || near_right) return WindowEdge::top_right;
    return WindowEdge::top;
  }
  if (bottom || (near_bottom && (left || right))) {
    if (left || near_left) return WindowEdge::bottom_left;
    if (right || near_right) return WindowEdge::bottom_right;
    return WindowEdge::bottom;
  }
  return left ? WindowEdge::left : WindowEdge::right;
}

}  // namespace corvane::shell::platform
