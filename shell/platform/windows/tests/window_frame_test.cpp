/*
 * Checks the window geometry functions with plain numbers: rectangles, points and DPI values go in
 * as arguments, and no window is created. The cases cover the initial placement, minimum size,
 * icon size, the grips along the frame and the area left to the webview. The hit tests share one
 * window rectangle and address points by their offset from its corner.
 */
#include "shell/platform/windows/window_frame.hpp"

#include <gtest/gtest.h>

namespace corvane::shell::platform {
namespace {

// These sizes are in 96 DPI units, so at 96 the expected results equal them and at other values
// they scale by dpi / 96.
WindowConfig main_window() {
  WindowConfig w;
  w.width = 1280;
  w.height = 840;
  w.min_width = 960;
  w.min_height = 640;
  w.centered = true;
  return w;
}

TEST(WindowFrame, CentresTheInnerSizeScaledByTheDpi) {
  struct Case {
    UINT dpi;
    RECT work;
    LONG width, height, left, top;
  };
  // At 96, left is (1920 - 1280) / 2 = 320 and top is (1040 - 840) / 2 = 100. At 144 the size
  // grows by 1.5 to 1920 × 1260, which leaves margins of 960 and 410.
  for (const Case& c : {Case{96, {0, 0, 1920, 1040}, 1280, 840, 320, 100},
                        Case{144, {0, 0, 3840, 2080}, 1920, 1260, 960, 410}}) {
    SCOPED_TRACE(c.dpi);
    const RECT r = initial_window_rect(main_window(), c.dpi, c.work);
    EXPECT_EQ(r.right - r.left, c.width);
    EXPECT_EQ(r.bottom - r.top, c.height);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.top, c.top);
  }
}

TEST(WindowFrame, ASmallScreenShowsTheTopLeftCorner) {
  const RECT work{100, 50, 1124, 818};  // 1024 × 768 starting at (100, 50)
  // Plain centring of 1280 × 840 would give left 100 - 128 = -28 and top 50 - 36 = 14, hiding the
  // title area's corner off the work area.
  const RECT r = initial_window_rect(main_window(), 96, work);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 50);
}

TEST(WindowFrame, MinimumSizeFollowsTheDpi) {
  const POINT at_96 = minimum_track_size(main_window(), 96);
  EXPECT_EQ(at_96.x, 960);
  EXPECT_EQ(at_96.y, 640);
  const POINT at_120 = minimum_track_size(main_window(), 120);
  EXPECT_EQ(at_120.x, 1200);
  EXPECT_EQ(at_120.y, 800);
}

TEST(WindowFrame, IconSizeFallsBackTo32ForUnusableMetrics) {
  const struct {
    int cx, cy, want_x, want_y;
  } cases[] = {{32, 32, 32, 32}, {48, 48, 48, 48}, {0, 0, 32, 32}, {-1, 40, 32, 40}};
  // Each axis falls back on its own: (-1, 40) becomes (32, 40).
  for (const auto& c : cases) {
    const SIZE s = icon_size_from_metrics(c.cx, c.cy);
    EXPECT_EQ(s.cx, c.want_x) << c.cx;
    EXPECT_EQ(s.cy, c.want_y) << c.cy;
  }
}

// A window on a monitor left of the primary one: screen coordinates below zero.
constexpr RECT kWindow{-1500, 100, -500, 800};  // 1000 × 700

TEST(WindowFrame, HitTestFindsEdgesAndCornersInsideTheBand) {
  struct Case {
    int x, y;  // from the window's top left corner
    LRESULT want;
  };
  // The right and bottom edges are exclusive, so 999 and 699 are the last offsets inside. With a
  // band of 5 px, the left grip covers offsets 0 to 4 and the right one 995 to 999.
  const Case cases[] = {
      {0, 350, HTLEFT},
      {4, 350, HTLEFT},
      {5, 350, HTCLIENT},
      {999, 350, HTRIGHT},
      {995, 350, HTRIGHT},
      {994, 350, HTCLIENT},
      {500, 0, HTTOP},
      {500, 699, HTBOTTOM},
      {500, 694, HTCLIENT},
      {0, 0, HTTOPLEFT},
      {999, 0, HTTOPRIGHT},
      {0, 699, HTBOTTOMLEFT},
      {999, 699, HTBOTTOMRIGHT},
      // The corners reach 16 px along each edge's band, and no further in than the band.
      {984, 699, HTBOTTOMRIGHT},
      {983, 699, HTBOTTOM},
      {999, 684, HTBOTTOMRIGHT},
      {999, 683, HTRIGHT},
      {10, 2, HTTOPLEFT},
      {10, 10, HTCLIENT},
      {990, 690, HTCLIENT},
      // Outside the window (a hit test can be asked for any point): not ours.
      {-1, 350, HTCLIENT},
      {1000, 350, HTCLIENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(frame_hit_test(kWindow, POINT{kWindow.left + c.x, kWindow.top + c.y}, 96, true),
              c.want);
  }
}

TEST(WindowFrame, TheBandAndCornersScaleWithTheDpi) {
  EXPECT_EQ(grip_band(96), 5);
  // 5 × 1.5 is 7.5, which rounds up to 8.
  EXPECT_EQ(grip_band(144), 8);
  EXPECT_EQ(grip_band(192), 10);
  const auto at = [](int x, int y) {
    return frame_hit_test(kWindow, POINT{kWindow.left + x, kWindow.top + y}, 192, true);
  };
  EXPECT_EQ(at(9, 350), HTLEFT);
  EXPECT_EQ(at(10, 350), HTCLIENT);
  // The corner reach doubles to 32 px, so offset 968 is the first in the corner and 967 still
  // belongs to the bottom edge.
  EXPECT_EQ(at(999 - 31, 699), HTBOTTOMRIGHT);
  EXPECT_EQ(at(999 - 32, 699), HTBOTTOM);
}

TEST(WindowFrame, NoGripsWhileMaximisedOrFixedInSize) {
  // With grips allowed, these points would be the left edge, the bottom right corner and the top
  // edge.
  for (const POINT p : {POINT{-1500, 450}, POINT{-501, 799}, POINT{-1000, 100}}) {
    EXPECT_EQ(frame_hit_test(kWindow, p, 96, false), HTCLIENT);
  }
}

TEST(WindowFrame, TheWebviewLeavesTheBandUncovered) {
  const RECT client{0, 0, 1000, 700};
  const RECT inset = webview_bounds(client, 144, true);
  // The inset equals grip_band(144), so the webview ends exactly where the grips begin.
  EXPECT_EQ(inset.left, 8);
  EXPECT_EQ(inset.top, 8);
  EXPECT_EQ(inset.right, 992);
  EXPECT_EQ(inset.bottom, 692);
  const RECT whole = webview_bounds(client, 144, false);
  EXPECT_EQ(whole.right - whole.left, 1000);
  EXPECT_EQ(whole.bottom - whole.top, 700);
  // Minimised: an empty client area gives an empty webview, not a negative one.
  const RECT empty = webview_bounds(RECT{0, 0, 0, 0}, 96, true);
  // Taking 5 px off both sides of nothing would give a width of -10.
  EXPECT_GE(empty.right - empty.left, 0);
  EXPECT_GE(empty.bottom - empty.top, 0);
}

}  // namespace
}  // namespace corvane::shell::platform
