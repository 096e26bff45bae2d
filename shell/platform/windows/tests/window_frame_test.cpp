#include "shell/platform/windows/window_frame.hpp"

#include <gtest/gtest.h>

namespace corvane::shell::platform {
namespace {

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
  for (const auto& c : cases) {
    const SIZE s = icon_size_from_metrics(c.cx, c.cy);
    EXPECT_EQ(s.cx, c.want_x) << c.cx;
    EXPECT_EQ(s.cy, c.want_y) << c.cy;
  }
}

}  // namespace
}  // namespace corvane::shell::platform
