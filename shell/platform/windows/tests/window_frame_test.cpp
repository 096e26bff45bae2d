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
  const RECT work{0, 0, 1920, 1040};
  const RECT at_96 = initial_window_rect(main_window(), 96, work);
  EXPECT_EQ(at_96.right - at_96.left, 1280);
  EXPECT_EQ(at_96.bottom - at_96.top, 840);
  EXPECT_EQ(at_96.left, 320);
  EXPECT_EQ(at_96.top, 100);

  const RECT wide{0, 0, 3840, 2080};
  const RECT at_144 = initial_window_rect(main_window(), 144, wide);
  EXPECT_EQ(at_144.right - at_144.left, 1920);
  EXPECT_EQ(at_144.bottom - at_144.top, 1260);
  EXPECT_EQ(at_144.left, 960);
  EXPECT_EQ(at_144.top, 410);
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
