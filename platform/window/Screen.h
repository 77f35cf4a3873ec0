// The size of what the game draws into, in pixels, and its density. The window keeps it up to
// date; headless runs keep the size they were given. Screen coordinates have their origin at
// the bottom-left corner, y up. On a high-DPI display the window is measured in logical units
// and its drawable in pixels; the mapping functions turn the system's pointer positions into
// screen pixels. The safe area is the part a phone leaves clear of its cutout, rounded corners
// and system bars; a phone's window back end sets it from the system, the desktop takes it from
// the command line so tests can lay screens out as a phone would.
#pragma once

#include <glm/glm.hpp>

#include "platform/scene/RectTransform.h"

namespace Platform {

class Screen {
 public:
  static int width();
  static int height();
  /// Dots per inch; 160 is one device-independent pixel per pixel.
  static float dpi();
  static void Set(int width, int height, float dpi);

  /// Pixels cut off the top and the bottom edge by the device; 0 where nothing is cut.
  static float safeInsetTop();
  static float safeInsetBottom();
  /// Negative and non-finite values count as 0. Kept across Set, since the device's cutout does
  /// not change with the window's size.
  static void SetSafeInsets(float top, float bottom);
  /// The safe part of the screen in pixels (bottom-left origin); never taller than the screen.
  static Rect safeArea();

  /// A window point (top-left origin, logical units) as a screen point in the drawable's pixels,
  /// at the centre of the pixels the logical unit covers. Empty sizes count as 1:1.
  static glm::vec2 WindowToPixels(glm::ivec2 windowSize, glm::ivec2 drawableSize,
                                  glm::vec2 windowPoint);
  /// A touch point (0..1 across the window, top-left origin) as a screen point in pixels.
  static glm::vec2 TouchToPixels(glm::ivec2 drawableSize, glm::vec2 touchPoint);
};

}  // namespace Platform
