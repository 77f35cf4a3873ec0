// Images in memory: RGBA8 pixels a renderer uploads when it first draws them (and again when
// their version changes), and sprites, which are rectangles of a texture with nine-slice
// borders. PNG files load as both through the resource loader.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace Platform {

class Texture2D {
 public:
  static constexpr std::string_view kExtensions[] = {".png"};
  enum class Filter { Point, Bilinear };
  enum class Wrap { Clamp, Repeat };

  Texture2D(int width, int height);
  /// A texture of one colour (for plain images and defaults).
  static std::shared_ptr<Texture2D> Solid(glm::u8vec4 color, int size = 4);
  /// Decodes PNG bytes; nullptr (logged with `what`) when they are not a PNG.
  static std::shared_ptr<Texture2D> FromPng(const std::vector<uint8_t>& bytes,
                                            const std::string& what);
  static std::shared_ptr<Texture2D> LoadFile(const std::filesystem::path& file,
                                             const std::string& resourcePath);

  int width() const { return width_; }
  int height() const { return height_; }
  /// Rows from the bottom up, 4 bytes a pixel.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  std::vector<uint8_t>& mutablePixels() {
    ++version_;
    return pixels_;
  }
  void SetPixel(int x, int y, glm::u8vec4 color);
  glm::u8vec4 GetPixel(int x, int y) const;
  /// Bumped on every change; renderers re-upload when it differs from what they hold.
  uint64_t version() const { return version_; }

  Filter filter = Filter::Bilinear;
  Wrap wrap = Wrap::Clamp;
  std::string name;

  /// Slot for the renderer's copy on the GPU (released with the texture).
  mutable std::shared_ptr<void> gpu;
  mutable uint64_t gpuVersion = 0;

 private:
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

/// A rectangle of a texture; `border` (left, bottom, right, top, in pixels) marks the parts a
/// sliced image keeps unstretched. Loaded from a PNG, with borders from "<file>.png.meta.json"
/// ({"border": {"x": l, "y": b, "z": r, "w": t}, "pixelsPerUnit": 100}).
struct Sprite {
  static constexpr std::string_view kExtensions[] = {".png"};
  std::string name;
  std::shared_ptr<Texture2D> texture;
  /// In texture pixels.
  glm::vec4 rect{0.0f};  // x, y, width, height
  glm::vec4 border{0.0f};
  glm::vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100.0f;

  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture2D> texture);
  static std::shared_ptr<Sprite> LoadFile(const std::filesystem::path& file,
                                          const std::string& resourcePath);
};

}  // namespace Platform
