// Draws the running world once a frame: every enabled camera by depth (its meshes, lines and
// particles, then the world-space and camera canvases it shows), then the overlay canvases by
// sorting order. GlRenderer draws with OpenGL into the window; NullRenderer serves headless
// runs and draws nothing. Game code never needs to know which one runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace Platform {

class World;
class Window;

/// RGBA8 pixels, rows from the bottom up.
struct PixelBuffer {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  bool empty() const { return rgba.empty(); }
  /// (0, 0) is the bottom-left pixel; transparent black outside.
  glm::u8vec4 At(int x, int y) const;
};

struct RenderStats {
  int cameras = 0;
  int drawCalls = 0;
  int64_t triangles = 0;
  /// Mesh renderers left out because they lay outside every camera's view.
  int culled = 0;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void Render(World& world) = 0;
  /// The last frame drawn; empty when there is none (and always for NullRenderer).
  virtual PixelBuffer ReadPixels() = 0;
  /// Waits for the GPU to finish drawing (benchmarks, screenshots).
  virtual void Finish() {}
  virtual RenderStats stats() const { return {}; }
  virtual std::string name() const = 0;
  /// Graphics memory in MB when the driver tells it; 0 when it does not.
  virtual int64_t graphicsMemoryMB() const { return 0; }

  /// Writes the last frame as a PNG; false and a logged reason when there is no frame or the
  /// file cannot be written. The same frame always gives the same bytes.
  bool SaveScreenshot(const std::filesystem::path& path);
};

class NullRenderer final : public Renderer {
 public:
  void Render(World&) override {}
  PixelBuffer ReadPixels() override { return {}; }
  std::string name() const override { return "null"; }
};

/// A GL 3.3 renderer drawing into the window's context; none (with `error` set) when the
/// context lacks what it needs. Destroy it before the window.
std::unique_ptr<Renderer> CreateGlRenderer(Window& window, std::string* error = nullptr);

}  // namespace Platform
