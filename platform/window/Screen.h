// The size of what the game draws into, in pixels, and its density. The window keeps it up to
// date; headless runs keep the size they were given. Screen coordinates have their origin at
// the bottom-left corner, y up.
#pragma once

namespace Platform {

class Screen {
 public:
  static int width();
  static int height();
  /// Dots per inch; 160 is one device-independent pixel per pixel.
  static float dpi();
  static void Set(int width, int height, float dpi);
};

}  // namespace Platform
