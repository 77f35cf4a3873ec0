/*
 * Holds the part of rendering that is the same for every backend: reading single pixels, saving
 * the last frame and capturing the world at a multiple of the screen size. Saving takes its pixels
 * from ReadPixels and capturing from RenderOffscreen, both supplied by the concrete renderer.
 * Capturing also changes the global Screen for the length of the draw and then puts it back.
 */
#include "platform/render/Renderer.h"

#include <stb/stb_image_write.h>

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/window/Screen.h"

namespace Platform {

glm::u8vec4 PixelBuffer::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height)
    return {0, 0, 0, 0};
  // Four bytes a pixel, row after row: in a frame 10 wide, (3, 2) starts at byte (2 * 10 + 3) * 4
  // = 92.
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

bool Renderer::SaveScreenshot(const std::filesystem::path& path) {
  const PixelBuffer frame = ReadPixels();
  if (frame.empty()) {
    Log::Error("[Render] No screenshot for " + path.string() + ": the " + name() +
               " renderer has no frame to save");
    return false;
  }
  // PNG rows run top-down, the frame's bottom-up.
  const size_t stride = static_cast<size_t>(frame.width) * 4;
  std::vector<uint8_t> topDown(frame.rgba.size());
  for (int y = 0; y < frame.height; ++y) {
    std::copy_n(frame.rgba.data() + static_cast<size_t>(y) * stride, stride,
                topDown.data() + static_cast<size_t>(frame.height - 1 - y) * stride);
  }
  if (stbi_write_png(path.string().c_str(), frame.width, frame.height, 4, topDown.data(),
                     static_cast<int>(stride)) == 0) {
    Log::Error("[Render] Could not write the screenshot " + path.string());
    return false;
  }
  Log::Info("[Render] Screenshot " + path.string() + " (" + std::to_string(frame.width) + "x" +
            std::to_string(frame.height) + ")");
  return true;
}

PixelBuffer Renderer::Capture(World& world, int superSize, std::string* error) {
  std::string reason;
  if (superSize < 1) {
    reason = "the size factor ";
    reason += std::to_string(superSize) + " is below 1";
    if (error != nullptr)
      *error = reason;
    return {};
  }
  // Read before Screen::Set overwrites them, as these copies are what the screen is restored from.
  const int width = Screen::width();
  const int height = Screen::height();
  const float dpi = Screen::dpi();
  const float insetTop = Screen::safeInsetTop(), insetBottom = Screen::safeInsetBottom();
  const auto factor = static_cast<float>(superSize);
  // The same screen with more pixels: its density and its cutouts grow with it, so a canvas
  // that keeps a physical size scales as one that follows the screen's size does.
  Screen::Set(width * superSize, height * superSize, dpi * factor);
  Screen::SetSafeInsets(insetTop * factor, insetBottom * factor);
  // Canvases take their layout from Screen, so this has to come after the new size and insets and
  // before the draw.
  Canvas::UpdateAllLayouts();
  // RenderOffscreen gets the local string because NullRenderer writes through the pointer
  // unconditionally, while the caller's may be null.
  PixelBuffer pixels = RenderOffscreen(world, {width * superSize, height * superSize}, &reason);
  Screen::Set(width, height, dpi);
  Screen::SetSafeInsets(insetTop, insetBottom);
  Canvas::UpdateAllLayouts();
  if (pixels.empty() && error != nullptr)
    *error = reason;
  return pixels;
}

}  // namespace Platform
