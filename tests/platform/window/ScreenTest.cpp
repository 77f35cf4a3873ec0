// Pointer positions as the system gives them (logical units, or 0..1 for touches, top-left
// origin) mapped to the pixels the game draws, on ordinary and high-density windows.
#include <gtest/gtest.h>

#include "platform/window/Screen.h"

namespace {

using Platform::Screen;

TEST(ScreenTest, WindowPointsLandOnTheDrawablePixelsTheyCover) {
  struct Case {
    const char* what;
    glm::ivec2 window, drawable;
    glm::vec2 point, pixels;
  } cases[] = {
      {"1:1, top-left pixel", {540, 960}, {540, 960}, {0, 0}, {0.5f, 959.5f}},
      {"1:1, bottom-right pixel", {540, 960}, {540, 960}, {539, 959}, {539.5f, 0.5f}},
      // Each logical unit covers 2x2 pixels; the centre is their shared corner.
      {"2x, top-left unit", {540, 960}, {1080, 1920}, {0, 0}, {1.0f, 1919.0f}},
      {"2x, window centre", {540, 960}, {1080, 1920}, {270, 480}, {541.0f, 959.0f}},
      {"2x, bottom-right unit", {540, 960}, {1080, 1920}, {539, 959}, {1079.0f, 1.0f}},
      {"1.5x", {400, 600}, {600, 900}, {100, 200}, {150.75f, 599.25f}},
      {"no drawable yet", {300, 500}, {0, 0}, {10, 20}, {10.5f, 479.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const glm::vec2 got = Screen::WindowToPixels(c.window, c.drawable, c.point);
    EXPECT_FLOAT_EQ(got.x, c.pixels.x);
    EXPECT_FLOAT_EQ(got.y, c.pixels.y);
  }
}

TEST(ScreenTest, TouchPointsScaleToTheDrawable) {
  EXPECT_EQ(Screen::TouchToPixels({1080, 1920}, {0.5f, 0.25f}), glm::vec2(540, 1440));
  EXPECT_EQ(Screen::TouchToPixels({1080, 1920}, {0.0f, 1.0f}), glm::vec2(0, 0));
  EXPECT_EQ(Screen::TouchToPixels({540, 960}, {1.0f, 0.0f}), glm::vec2(540, 960));
}

}  // namespace
